# Who the Debian package and the RPM name as their maintainer. Debian's
# policy and lintian, and rpmlint, want one: where ONETWO_MAINTAINER is
# empty it is whoever builds them, named as Debian's own tools name a
# package's builder, by DEBFULLNAME and DEBEMAIL in the environment. Where
# nobody is named, as in CI or a user's own build from a clone, the
# packages say that they come from no release: their maintainer is
# ONETWO_UNRELEASED_MAINTAINER, whose address is in the domain reserved for
# names that reach no one.
#
# Included by packaging.cmake; tools/release runs it before it builds
# anything, to say whom the release names and to refuse to sign packages
# from no release:
#
#     cmake -D ONETWO_MAINTAINER=... -P cmake/maintainer.cmake
#
# prints "named NAME <ADDRESS>", or "unreleased NAME <ADDRESS>" for the mark.

set(ONETWO_UNRELEASED_MAINTAINER "onetwo unreleased build <unreleased@onetwo.invalid>")

# Sets RESULT to the maintainer that GIVEN (ONETWO_MAINTAINER) and the
# environment name; stops where it is not 'Name <address>'.
function(onetwo_maintainer result given)
    set(maintainer "${given}")
    if(maintainer STREQUAL "")
        if("$ENV{DEBEMAIL}" MATCHES "^[^<>]*[^<> ] <[^<>]+>$")
            # Debian's tools also take DEBEMAIL as 'Name <address>' alone.
            set(maintainer "$ENV{DEBEMAIL}")
        elseif("$ENV{DEBFULLNAME}" STREQUAL "" OR "$ENV{DEBEMAIL}" STREQUAL "")
            set(maintainer "${ONETWO_UNRELEASED_MAINTAINER}")
        else()
            set(maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
        endif()
    endif()
    if(NOT maintainer MATCHES "^[^<>@]*[^<>@ ] <[^<>@ ]+@[^<>@ ]+>$")
        message(FATAL_ERROR "The packages' maintainer '${maintainer}' is not 'Name <address>'")
    endif()
    set(${result} "${maintainer}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    onetwo_maintainer(maintainer "${ONETWO_MAINTAINER}")
    set(kind named)
    if(maintainer STREQUAL ONETWO_UNRELEASED_MAINTAINER)
        set(kind unreleased)
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${kind} ${maintainer}" COMMAND_ERROR_IS_FATAL ANY)
endif()
