# The Debian packages that `cpack -G DEB` makes (scripts/package): genioconv (the two programs and
# what goes with them) and libgenioconv-dev (the library for programs of one's own). Their
# dependencies come from the libraries the programs link (dpkg-shlibdeps).

set(CPACK_PACKAGE_NAME genioconv)
set(CPACK_PACKAGE_VENDOR "The genioconv authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "genioconv maintainers <maintainers@users.noreply.c-seed-a5d602af.example>")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL programs development)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Files and folders as Debian wants them: owned by root, folders 0755, files 0644 (programs 0755).
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME ${GENIOCONV_DEB_PROGRAMS})
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION
    "convert 12d ASCII files into MX GENIO files
genioconv converts road-design data from 12d ASCII files (.12da, and .12daz
archives holding one) into MX GENIO files (.mos): point strings become GENIO
3D strings, alignments and super alignments become a 12D geometry string and
a master alignment string. The same strings can be written as LandXML 1.2
(.xml) for other road packages. Every string converts right or says why.

This package holds genioconv-gui, the desktop program (pick a file, tick the
models to convert while a plan shows what they write, choose where to save),
and genioconv, the command line for scripts (several inputs side by side, a
merged output, a plan drawn as SVG).")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${GENIOCONV_DEB_DEVELOPMENT})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "zlib1g-dev")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "genioconv's conversion of 12d ASCII files into MX GENIO files, as a library
The library that the genioconv programs are made of: one call converts 12d
ASCII files into MX GENIO files without asking anything and reports what each
input came to; another lists a file's models with what each holds.

This package holds its static libraries and headers, and the CMake files with
which find_package(genioconv) gives genioconv::core.")

include(CPack)
