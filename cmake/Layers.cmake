# Folders as layers.
#
# Headers are named from the source root ("core/Settings.h"). So that a
# library sees only its own folder and the folders it depends on, each folder
# gets an include root of its own in the build tree, a directory that holds
# nothing but a link to the folder; a library's include path is its own root
# and, through its dependencies, theirs. A header of a layer above is not on
# the path, and including it fails to compile. tests/layers checks the same
# rule over the sources, so that a dependency added here by mistake is caught
# too.

set(ORVYN_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include-roots)

# orvyn_include_root(OUT NAME PATH...): a root that shows the given paths of
# the source tree (folders or single headers) and nothing else.
function(orvyn_include_root out name)
    set(root ${ORVYN_INCLUDE_ROOTS}/${name})
    foreach(path ${ARGN})
        get_filename_component(parent ${root}/${path} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        if(NOT EXISTS ${root}/${path})
            file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
        endif()
    endforeach()
    set(${out} ${root} PARENT_SCOPE)
endfunction()

# orvyn_layer(TARGET FOLDER [SOURCES ...] [DEPENDS layer...] [LIBS system...])
#   A static library of FOLDER's sources (an interface library when it has
#   none) that sees FOLDER and the layers it depends on.
function(orvyn_layer target folder)
    cmake_parse_arguments(L "" "" "SOURCES;DEPENDS;LIBS" ${ARGN})
    orvyn_include_root(root ${folder} ${folder})
    if(L_SOURCES)
        add_library(${target} STATIC ${L_SOURCES})
        target_include_directories(${target} PUBLIC ${root})
        target_link_libraries(${target} PUBLIC ${L_DEPENDS} ${L_LIBS})
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${root})
        target_link_libraries(${target} INTERFACE ${L_DEPENDS} ${L_LIBS})
    endif()
endfunction()
