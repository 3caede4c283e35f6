# Run by CPack once it has installed a package's files into its staging tree
# and before it packs them (CPACK_PRE_BUILD_SCRIPTS): gives every directory
# there the install's directory mode, whatever umask the builder has. Files
# keep theirs: the install rules give each one its mode.
file(CHMOD_RECURSE ${CPACK_TEMPORARY_DIRECTORY}
    DIRECTORY_PERMISSIONS ${CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
