find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
find_package(nlohmann_json REQUIRED)

pkg_check_modules(DrawingLibraries REQUIRED IMPORTED_TARGET
    lcms2 harfbuzz harfbuzz-subset freetype2 fontconfig libjpeg zlib)
pkg_check_modules(FreeXL REQUIRED IMPORTED_TARGET freexl)
# Which program is in front on an X desktop, which Qt does not tell.
pkg_check_modules(Xcb REQUIRED IMPORTED_TARGET xcb)

# A run pays, before main(), for every shared library it loads and for the symbols those bind: TIFF and
# the codecs that only it uses are linked in whole, and the zip library, with the cryptography it brings,
# is loaded when a document of ours is first read or written (drawing/formats/zip.cpp).
pkg_check_modules(Tiff REQUIRED libtiff-4)
add_library(tiff_library INTERFACE)
target_include_directories(tiff_library SYSTEM INTERFACE ${Tiff_INCLUDE_DIRS})
foreach(name tiff webp Lerc jbig deflate)
    find_library(static_${name} lib${name}.a REQUIRED)
    target_link_libraries(tiff_library INTERFACE ${static_${name}})
endforeach()
target_link_libraries(tiff_library INTERFACE zstd lzma jpeg z m Threads::Threads)

pkg_check_modules(Zip REQUIRED libzip)
find_library(zip_shared zip REQUIRED)
file(REAL_PATH ${zip_shared} zip_file)
get_filename_component(zip_name ${zip_file} NAME)
string(REGEX MATCH "^libzip\\.so\\.[0-9]+" zip_soname ${zip_name})
add_library(zip_library INTERFACE)
target_include_directories(zip_library SYSTEM INTERFACE ${Zip_INCLUDE_DIRS})
target_compile_definitions(zip_library INTERFACE OVELIN_ZIP_LIBRARY="${zip_soname}")
target_link_libraries(zip_library INTERFACE ${CMAKE_DL_LIBS})

add_library(mupdf_libraries INTERFACE)
target_link_libraries(mupdf_libraries INTERFACE
    mupdf mupdf-third mujs gumbo openjp2 jbig2dec jpeg z harfbuzz freetype)

find_path(LIB2GEOM_INCLUDE_DIR 2geom/path.h PATH_SUFFIXES 2geom-1.2.2 2geom-1.2.0 REQUIRED)
add_library(geometry_libraries INTERFACE)
target_include_directories(geometry_libraries SYSTEM INTERFACE ${LIB2GEOM_INCLUDE_DIR})
target_link_libraries(geometry_libraries INTERFACE 2geom polyclipping)
