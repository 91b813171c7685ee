# Helpers shared by every CMakeLists of the project.

set(VELKOR_CORE_WARNINGS -Wall -Wextra -Wconversion -Wsign-conversion -Werror=switch
                         -Werror=return-type)

# velkor_core_library(NAME SOURCES ... [DEPENDS lib ...])
# A static library of the core. Core libraries never see Qt: no Qt include path
# reaches them, so a Qt header in one fails to compile.
function(velkor_core_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${name} PRIVATE ${VELKOR_CORE_WARNINGS})
    if(ARG_DEPENDS)
        target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
    endif()
endfunction()

# velkor_node_program(TARGET)
# A WebAssembly program run by Node (tests, the runner): it reaches the real
# file system and exits with its own status.
function(velkor_node_program name)
    target_link_options(${name} PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
endfunction()

# velkor_add_test(NAME SOURCES ... [LIBS lib ...] [QT])
# A GoogleTest executable registered with CTest. With QT, the test runs on the
# offscreen platform so that no display server is needed.
function(velkor_add_test name)
    cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    if(VELKOR_WEB)
        velkor_node_program(${name})
    endif()
    set(props)
    if(ARG_QT)
        set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                         DISCOVERY_MODE PRE_TEST
                         PROPERTIES ${props} TIMEOUT 300)
endfunction()

# velkor_add_qt_test(NAME SOURCES ... [LIBS lib ...])
# A Qt Test executable (one QObject test class) run on the offscreen platform.
function(velkor_add_qt_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                                            TIMEOUT 300)
endfunction()
