# find_package(genioconv) gives genioconv::core: the conversion library, whose one header is
# <genioconv/genioconv.h>.
include(CMakeFindDependencyMacro)
find_dependency(ZLIB)
find_dependency(Threads)
include(${CMAKE_CURRENT_LIST_DIR}/genioconvTargets.cmake)
