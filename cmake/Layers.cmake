set(OVELIN_STANDARD_HEADERS
    <algorithm> <array> <cmath> <filesystem> <functional> <map> <memory> <optional> <set> <span> <string>
    <unordered_map> <unordered_set> <variant> <vector>)
set(OVELIN_QT_HEADERS ${OVELIN_STANDARD_HEADERS}
    <QApplication> <QBoxLayout> <QCheckBox> <QComboBox> <QDialog> <QGridLayout> <QGroupBox> <QLabel>
    <QLineEdit> <QListWidget> <QPainter> <QPushButton> <QRadioButton> <QTimer> <QTreeWidget> <QtEvents>)

# A layer is a static library whose include path holds only the folders of src/ named after SEES,
# so an include that runs against the arrows does not compile.
function(add_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 layer "" "" "SOURCES;SEES;LINKS;PRECOMPILE")
    set(view ${PROJECT_BINARY_DIR}/layers/${name})
    file(MAKE_DIRECTORY ${view})
    foreach(folder IN LISTS layer_SEES)
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${view}/${folder} SYMBOLIC)
    endforeach()
    if(NOT layer_SOURCES)
        add_library(${name} INTERFACE)
        target_link_libraries(${name} INTERFACE ${layer_LINKS})
        return()
    endif()
    add_library(${name} STATIC ${layer_SOURCES})
    target_include_directories(${name} PRIVATE ${view})
    target_link_libraries(${name} PRIVATE ${layer_LINKS})
    target_precompile_headers(${name} PRIVATE ${layer_PRECOMPILE})
    if(Qt6::Widgets IN_LIST layer_LINKS)
        set_target_properties(${name} PROPERTIES AUTOMOC ON)
        # Moc's step does not look again when a layer gains a file with Q_OBJECT: make it, whenever
        # the list of files changes.
        set(listing ${view}.sources)
        string(JOIN "\n" listed ${layer_SOURCES})
        set(before "")
        if(EXISTS ${listing})
            file(READ ${listing} before)
        endif()
        if(NOT before STREQUAL listed)
            file(WRITE ${listing} "${listed}")
            file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp)
        endif()
    endif()
endfunction()
