# The linker, when ZANFER_LINKER names one for -fuse-ld=. The developers' native presets take lld, which links the
# large test programs of a debug or sanitizer build in half the time of GNU ld or less; the builds a user makes keep
# the compiler's own.
set(ZANFER_LINKER "" CACHE STRING "Linker for -fuse-ld= (empty: the compiler's default)")
if(ZANFER_LINKER)
    add_link_options(-fuse-ld=${ZANFER_LINKER})
endif()
