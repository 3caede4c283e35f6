# Makes a Windows installer, an MSI, from a Windows zip of this project:
# every file under the zip's top directory, installed into the folder
# onetwo under Program Files, that folder added to the system PATH. The
# one home for how an MSI is made: the dist target runs it on the zip it
# has just made, tools/release on the zip that holds the signed exe, the
# release checks on a zip of their own.
#
#     cmake -D SETTINGS=FILE -D ZIP=ZIP -D OUTPUT=MSI [-D VERSION=X.Y.Z] -P make-msi.cmake
#
# SETTINGS, written by the build tree, sets VERSION, MACHINE (x86 or x64),
# PUBLISHER, EPOCH (the release's time, seconds since 1970), WINDRES (which
# reads the exe's version resource), and HOMEPAGE and BUG_ADDRESS, which may
# be empty; one given with -D wins over it. The same inputs make the same
# MSI, bit for bit: every code in it is derived from them, and every time is
# EPOCH.
cmake_minimum_required(VERSION 3.25)

foreach(name IN ITEMS VERSION MACHINE PUBLISHER EPOCH WINDRES HOMEPAGE BUG_ADDRESS)
    if(DEFINED ${name})
        set(given_${name} "${${name}}")
    endif()
endforeach()
if(NOT SETTINGS OR NOT ZIP OR NOT OUTPUT)
    message(FATAL_ERROR "usage: cmake -D SETTINGS=FILE -D ZIP=ZIP -D OUTPUT=MSI [-D VERSION=X.Y.Z] -P make-msi.cmake")
endif()
include(${SETTINGS})
foreach(name IN ITEMS VERSION MACHINE PUBLISHER EPOCH WINDRES HOMEPAGE BUG_ADDRESS)
    if(DEFINED given_${name})
        set(${name} "${given_${name}}")
    endif()
    if("${${name}}" STREQUAL "" AND NOT name MATCHES "^(HOMEPAGE|BUG_ADDRESS)$")
        message(FATAL_ERROR "make-msi: ${SETTINGS} gives no ${name}")
    endif()
endforeach()
if(NOT VERSION MATCHES "^[0-9]+[.][0-9]+[.][0-9]+$")
    message(FATAL_ERROR "make-msi: VERSION '${VERSION}' is not X.Y.Z")
endif()

foreach(tool IN ITEMS wixl msibuild faketime)
    string(TOUPPER ${tool} variable)
    find_program(${variable} ${tool})
    if(NOT ${variable})
        set(package ${tool})
        if(tool STREQUAL "msibuild")
            set(package msitools)
        endif()
        message(FATAL_ERROR "make-msi: ${tool} is missing (Debian: ${package})")
    endif()
endforeach()

# Each machine is a product of its own: its own upgrade code, written once
# and never changed, its own folder, and a name that says which it is in Add
# or Remove Programs. One refuses to install while the other is: both would
# put a onetwo on PATH, and which one ran would depend on the order they
# were installed and upgraded in.
set(x86_upgrade_code 5B0C6F52-3F4E-4D8B-9A61-7C2E1D0B8F31)
set(x64_upgrade_code 9E47A1D3-6C25-4B70-8F1E-2D93B5C4A706)
if(MACHINE STREQUAL "x86")
    set(other_machine x64)
    set(program_files ProgramFilesFolder)
    set(wixl_arch x86)
    set(win64 no)
    set(template Intel)
elseif(MACHINE STREQUAL "x64")
    set(other_machine x86)
    set(program_files ProgramFiles64Folder)
    set(wixl_arch x64)
    set(win64 yes)
    set(template x64)
else()
    message(FATAL_ERROR "make-msi: MACHINE is x86 or x64, not '${MACHINE}'")
endif()
set(upgrade_code ${${MACHINE}_upgrade_code})
set(other_upgrade_code ${${other_machine}_upgrade_code})
set(product_name "onetwo (${MACHINE})")
set(other_product_name "onetwo (${other_machine})")

# The codes that Windows Installer tells products and packages apart by,
# name-based from what makes them differ: the product's from its version and
# machine; the package's from those, the other settings and every file it
# holds, so that the signed release's MSI is not taken for the unsigned
# one's.
set(namespace 0D8B7A4E-2C61-4F3A-B5E9-61C0F2A7D384)
string(UUID product_code NAMESPACE ${namespace} NAME "product ${MACHINE} ${VERSION}" TYPE SHA1 UPPER)

# The zip's files, from its one top directory, each given the release's time.
get_filename_component(output ${OUTPUT} ABSOLUTE)
set(work ${output}.work)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/zip)
file(ARCHIVE_EXTRACT INPUT ${ZIP} DESTINATION ${work}/zip)
file(GLOB tops LIST_DIRECTORIES true RELATIVE ${work}/zip ${work}/zip/*)
list(LENGTH tops count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "make-msi: ${ZIP} holds ${count} top entries, not one directory: ${tops}")
endif()
set(files_dir ${work}/zip/${tops})
file(GLOB names RELATIVE ${files_dir} ${files_dir}/*)
list(SORT names)
if(NOT "onetwo.exe" IN_LIST names)
    message(FATAL_ERROR "make-msi: ${ZIP} holds no ${tops}/onetwo.exe")
endif()

set(components "")
set(component_refs "")
set(package_name "package ${MACHINE} ${VERSION} ${EPOCH} [${PUBLISHER}] [${HOMEPAGE}] [${BUG_ADDRESS}]")
foreach(name IN LISTS names)
    if(IS_DIRECTORY ${files_dir}/${name})
        message(FATAL_ERROR "make-msi: ${ZIP} holds a directory, ${tops}/${name}: the MSI installs files only")
    endif()
    execute_process(COMMAND touch -d @${EPOCH} ${files_dir}/${name} COMMAND_ERROR_IS_FATAL ANY)
    file(SHA256 ${files_dir}/${name} sum)
    string(APPEND package_name " ${name}=${sum}")
    # A component per file, each file its key; a component's code stays the
    # same in every version, as Windows Installer wants of one that installs
    # the same file to the same place.
    string(UUID guid NAMESPACE ${namespace} NAME "component ${MACHINE} ${name}" TYPE SHA1 UPPER)
    string(MAKE_C_IDENTIFIER "${name}" id)
    string(APPEND components
        "          <Component Id=\"c_${id}\" Guid=\"${guid}\" Win64=\"${win64}\">\n"
        "            <File Id=\"f_${id}\" Name=\"${name}\" Source=\"zip/${tops}/${name}\" KeyPath=\"yes\"/>\n"
        "          </Component>\n")
    string(APPEND component_refs "      <ComponentRef Id=\"c_${id}\"/>\n")
endforeach()
string(UUID package_code NAMESPACE ${namespace} NAME "${package_name}" TYPE SHA1 UPPER)

# Text as an XML attribute's value.
function(xml_escape variable)
    set(text "${${variable}}")
    foreach(pair IN ITEMS "&=&amp;" "<=&lt;" ">=&gt;" "\"=&quot;")
        string(REGEX MATCH "^(.)=(.*)$" pair "${pair}")
        string(REPLACE "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" text "${text}")
    endforeach()
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()
set(publisher "${PUBLISHER}")
xml_escape(publisher)

# Add or Remove Programs' links, where the release names them: the home page
# as the product's page, the bug address as its help. Windows opens either
# with the shell, so a bug address that is an e-mail address becomes a
# mailto: URL, which opens the user's mail program, rather than being left
# out.
set(about "${HOMEPAGE}")
set(help "${BUG_ADDRESS}")
if(help MATCHES "^[^:/@ ]+@[^@ ]+$")
    set(help "mailto:${help}")
endif()
set(arp_properties "")
foreach(property IN ITEMS ARPURLINFOABOUT=about ARPHELPLINK=help)
    string(REGEX MATCH "^(.*)=(.*)$" property "${property}")
    set(value "${${CMAKE_MATCH_2}}")
    if(NOT value STREQUAL "")
        xml_escape(value)
        string(APPEND arp_properties "    <Property Id=\"${CMAKE_MATCH_1}\" Value=\"${value}\"/>\n")
    endif()
endforeach()

# The exe's own file version, from its version resource, for its row of the
# File table: without one Windows Installer takes the file for unversioned,
# and would replace a newer exe, or keep an older one, by its time alone.
execute_process(COMMAND ${WINDRES} -i ${files_dir}/onetwo.exe -O rc
    OUTPUT_VARIABLE resources COMMAND_ERROR_IS_FATAL ANY)
if(NOT resources MATCHES "\n FILEVERSION ([0-9]+), ([0-9]+), ([0-9]+), ([0-9]+)\n")
    message(FATAL_ERROR "make-msi: ${ZIP}'s onetwo.exe has no FILEVERSION in its version resource")
endif()
set(exe_version ${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${CMAKE_MATCH_3}.${CMAKE_MATCH_4})
configure_file(${CMAKE_CURRENT_LIST_DIR}/onetwo.wxs.in ${work}/onetwo.wxs @ONLY)

# wixl and msibuild write the time they run as the summary's times, and
# wixl each file's modification time (EPOCH, set above) as its time in the
# cabinet: both run with the clock stopped at EPOCH, in UTC, for the
# cabinet's times are local ones, and out of any faked clock of the
# caller's (reprotest's), which would move EPOCH. NO_FAKE_STAT: faketime
# would also move the times that statx reports, by as far as it moves the
# clock, that is by EPOCH less the real time (Debian 13's faketime does;
# 12's fakes no statx), and each cabinet would hold another time.
execute_process(COMMAND date -u -d @${EPOCH} "+%Y-%m-%d %H:%M:%S"
    OUTPUT_VARIABLE clock OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
# -f with an absolute time stops the clock there; a plain time would only
# start it there, and a slow run would write a later second.
set(at_epoch ${CMAKE_COMMAND} -E env --unset=LD_PRELOAD --unset=FAKETIME --unset=FAKETIME_SHARED TZ=UTC NO_FAKE_STAT=1 ${FAKETIME} -f ${clock})
set(msi ${work}/onetwo.msi)
# wixl takes each file's Source only relative to where it runs.
execute_process(COMMAND ${at_epoch} ${WIXL} --arch ${wixl_arch} -o ${msi} onetwo.wxs
    WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)

# The folder added to the system PATH on install, last, as installers add
# theirs, and taken out on removal: * the system's variable, = set on
# install, - removed on uninstall; [~] stands for what PATH held before.
# Put first, it would come before System32, and INSTALLDIR is a public
# property: an administrator's INSTALLDIR naming a folder that users can
# write would let any of them shadow the system's commands. wixl writes
# neither the table nor the actions that read it.
file(WRITE ${work}/Environment.idt
    "Environment\tName\tValue\tComponent_\n"
    "s72\tl255\tL255\ts72\n"
    "Environment\tEnvironment\n"
    "PATH\t=-*PATH\t[~];[INSTALLDIR]\tc_onetwo_exe\n")
# Add or Remove Programs' InstallLocation, which Windows Installer takes from
# ARPINSTALLLOCATION: set to the folder once costing has resolved it, before
# the product is registered. wixl would sequence the action last.
file(WRITE ${work}/CustomAction.idt
    "Action\tType\tSource\tTarget\n"
    "s72\ti2\tS72\tS255\n"
    "CustomAction\tAction\n"
    "SetARPINSTALLLOCATION\t51\tARPINSTALLLOCATION\t[INSTALLDIR]\n")
# One call each: execute_process runs its COMMANDs as a pipeline.
set(msibuild ${at_epoch} ${MSIBUILD} ${msi})
foreach(table IN ITEMS Environment CustomAction)
    execute_process(COMMAND ${msibuild} -i ${work}/${table}.idt COMMAND_ERROR_IS_FATAL ANY)
endforeach()
# Each action those tables need, ACTION:SEQUENCE, in the install sequence.
foreach(step IN ITEMS SetARPINSTALLLOCATION:1001 RemoveEnvironmentStrings:3300 WriteEnvironmentStrings:5200)
    string(REGEX MATCH "^(.*):(.*)$" step "${step}")
    execute_process(COMMAND ${msibuild} -q
        "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('${CMAKE_MATCH_1}', ${CMAKE_MATCH_2})"
        COMMAND_ERROR_IS_FATAL ANY)
endforeach()
execute_process(COMMAND ${msibuild} -q
    "UPDATE `File` SET `Version` = '${exe_version}' WHERE `File` = 'f_onetwo_exe'"
    COMMAND_ERROR_IS_FATAL ANY)
# The package code, which wixl draws at random.
execute_process(COMMAND ${msibuild} -s "${product_name} ${VERSION}" "${PUBLISHER}" "${template};1033" "{${package_code}}"
    COMMAND_ERROR_IS_FATAL ANY)
file(RENAME ${msi} ${output})
file(REMOVE_RECURSE ${work})
