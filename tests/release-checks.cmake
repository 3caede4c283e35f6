# Checks made before a release, registered by the release preset
# (ONETWO_RELEASE_CHECKS): what ships must be right, not only the program.
