# The areas of the core library, each a static library with its dependencies declared.
#
# velmo_add_core_area(<Area> [DEPENDS <areas...>] [LIBRARIES <libraries...>])
#   Builds VelmoCore<Area> from every source under <Area>/ (Platform/ included), so a new file
#   needs no edit here. The declared areas are linked PUBLIC; so are LIBRARIES, unless they follow
#   a PRIVATE keyword. Files of the area may include only its own headers and those of the areas
#   it declares directly: the architecture.includes test checks that, and that the declared graph
#   has no cycle.
#
# velmo_write_core_areas(<file>)
#   After the last area: checks that every declared dependency is an area and writes the
#   declarations for that test.

function(velmo_add_core_area area)
    cmake_parse_arguments(ARG "" "" "DEPENDS;LIBRARIES" ${ARGN})
    if(ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "velmo_add_core_area(${area}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
    endif()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.h)
    set(target VelmoCore${area})
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    list(TRANSFORM ARG_DEPENDS PREPEND VelmoCore OUTPUT_VARIABLE dependencies)
    target_link_libraries(${target} PUBLIC Qt6::Core ${dependencies} ${ARG_LIBRARIES})

    set_property(GLOBAL APPEND PROPERTY VELMO_CORE_AREAS ${area})
    set_property(GLOBAL PROPERTY VELMO_CORE_AREA_DEPENDS_${area} ${ARG_DEPENDS})
endfunction()

function(velmo_write_core_areas file)
    get_property(areas GLOBAL PROPERTY VELMO_CORE_AREAS)
    set(content "set(VELMO_CORE_SOURCE_DIR [==[${CMAKE_CURRENT_SOURCE_DIR}]==])\n")
    string(APPEND content "set(VELMO_CORE_AREAS ${areas})\n")
    foreach(area IN LISTS areas)
        get_property(dependencies GLOBAL PROPERTY VELMO_CORE_AREA_DEPENDS_${area})
        foreach(dependency IN LISTS dependencies)
            if(NOT dependency IN_LIST areas)
                message(FATAL_ERROR "Core area ${area} depends on ${dependency}, which is not an area")
            endif()
        endforeach()
        string(APPEND content "set(VELMO_CORE_AREA_DEPENDS_${area} ${dependencies})\n")
    endforeach()
    file(WRITE ${file} "${content}")
endfunction()
