# The layers of a library: each a static library of its own, with its dependencies declared.
#
# velmo_add_layer(<Prefix> <Layer> [DEPENDS <layers...>] [LIBRARIES <libraries...>])
#   Builds <Prefix><Layer> from every source under <Layer>/ (Platform/ included), so a new file
#   needs no edit here. The declared layers, of the same prefix, are linked PUBLIC; so are
#   LIBRARIES, unless they follow a PRIVATE keyword. Files of the layer may include only its own
#   headers and those of the layers it declares directly: the architecture.includes test checks
#   that, and that the declared graph has no cycle.
#
# velmo_write_layers(<Prefix>)
#   After the last layer of a prefix: checks that every declared dependency is a layer and writes
#   the declarations for that test into <build>/layers/<Prefix>.cmake.

function(velmo_add_layer prefix layer)
    cmake_parse_arguments(ARG "" "" "DEPENDS;LIBRARIES" ${ARGN})
    if(ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "velmo_add_layer(${prefix} ${layer}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
    endif()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*.h)
    set(target ${prefix}${layer})
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    list(TRANSFORM ARG_DEPENDS PREPEND ${prefix} OUTPUT_VARIABLE dependencies)
    target_link_libraries(${target} PUBLIC Qt6::Core ${dependencies} ${ARG_LIBRARIES})

    set_property(GLOBAL APPEND PROPERTY VELMO_LAYERS_${prefix} ${layer})
    set_property(GLOBAL PROPERTY VELMO_LAYER_DEPENDS_${prefix}_${layer} ${ARG_DEPENDS})
    set_property(GLOBAL PROPERTY VELMO_LAYER_SOURCE_DIR_${prefix} ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

function(velmo_write_layers prefix)
    get_property(layers GLOBAL PROPERTY VELMO_LAYERS_${prefix})
    get_property(source_dir GLOBAL PROPERTY VELMO_LAYER_SOURCE_DIR_${prefix})
    set(content "set(VELMO_LAYER_SOURCE_DIR [==[${source_dir}]==])\n")
    string(APPEND content "set(VELMO_LAYERS ${layers})\n")
    foreach(layer IN LISTS layers)
        get_property(dependencies GLOBAL PROPERTY VELMO_LAYER_DEPENDS_${prefix}_${layer})
        foreach(dependency IN LISTS dependencies)
            if(NOT dependency IN_LIST layers)
                message(FATAL_ERROR "${prefix} layer ${layer} depends on ${dependency}, which is not a layer")
            endif()
        endforeach()
        string(APPEND content "set(VELMO_LAYER_DEPENDS_${layer} ${dependencies})\n")
    endforeach()
    file(WRITE ${CMAKE_BINARY_DIR}/layers/${prefix}.cmake "${content}")
endfunction()
