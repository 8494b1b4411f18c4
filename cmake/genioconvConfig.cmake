# find_package(genioconv) gives genioconv::core: the conversion library (convert/Conversion.h).
include(CMakeFindDependencyMacro)
find_dependency(ZLIB)
find_dependency(Threads)
include(${CMAKE_CURRENT_LIST_DIR}/genioconvTargets.cmake)
