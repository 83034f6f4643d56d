find_package(PkgConfig REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
find_package(nlohmann_json REQUIRED)

pkg_check_modules(DrawingLibraries REQUIRED IMPORTED_TARGET
    lcms2 harfbuzz harfbuzz-subset freetype2 fontconfig libjpeg libtiff-4 libzip zlib)
pkg_check_modules(FreeXL REQUIRED IMPORTED_TARGET freexl)

add_library(mupdf_libraries INTERFACE)
target_link_libraries(mupdf_libraries INTERFACE
    mupdf mupdf-third mujs gumbo openjp2 jbig2dec jpeg z harfbuzz freetype)

find_path(LIB2GEOM_INCLUDE_DIR 2geom/path.h PATH_SUFFIXES 2geom-1.2.2 2geom-1.2.0 REQUIRED)
add_library(geometry_libraries INTERFACE)
target_include_directories(geometry_libraries SYSTEM INTERFACE ${LIB2GEOM_INCLUDE_DIR})
target_link_libraries(geometry_libraries INTERFACE 2geom polyclipping)
