include(CheckLinkerFlag)
# Test and benchmark programs link with lld where it is installed: each links
# the product's static libraries with their debug information, which lld
# takes in well under half the CPU of the default linker.
check_linker_flag(CXX -fuse-ld=lld VYX_HAVE_LLD)
function(vyx_link_with_lld name)
  if(VYX_HAVE_LLD)
    target_link_options(${name} PRIVATE -fuse-ld=lld)
  endif()
endfunction()

# vyx_gtest_program(<name> SOURCES <files...> LIBS <targets...>)
# Builds one GoogleTest executable on the suite's test main (private HOME,
# private shared-memory names, cleanup at exit) without registering it.
function(vyx_gtest_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vyx_test_main ${ARG_LIBS})
  vyx_link_with_lld(${name})
  # The programs share the test main's precompiled gtest and standard headers;
  # a precompiled header serves only code built with the same -fPIC/-fPIE
  # choice, and the test main (a library) and Qt's users are built with -fPIC.
  target_compile_options(${name} PRIVATE -fPIC)
  target_precompile_headers(${name} REUSE_FROM vyx_test_main)
endfunction()

# What gtest prints for a skipped test (GTEST_SKIP). A test that runs one
# case carries it as SKIP_REGULAR_EXPRESSION, so ctest reports the case as
# skipped; gtest_discover_tests gives it to every case it registers.
set(VYX_GTEST_SKIPPED "\\[  SKIPPED \\]")

# vyx_discover_gtests(<name> [TEST_PREFIX p] [TIMEOUT s] [PROPERTIES k v...])
# Registers each case of a test program with CTest. Every case runs with Qt's
# offscreen platform, so plain ctest needs no display.
function(vyx_discover_gtests name)
  cmake_parse_arguments(ARG "" "TIMEOUT;TEST_PREFIX" "PROPERTIES" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  gtest_discover_tests(${name}
    TEST_PREFIX "${ARG_TEST_PREFIX}"
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${ARG_PROPERTIES})
endfunction()

# vyx_add_gtest(<name> SOURCES <files...> LIBS <targets...> [TEST_PREFIX p] [TIMEOUT s])
# A test program built and registered as the two functions above do.
function(vyx_add_gtest name)
  cmake_parse_arguments(ARG "" "TIMEOUT;TEST_PREFIX" "SOURCES;LIBS" ${ARGN})
  vyx_gtest_program(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS})
  vyx_discover_gtests(${name} TEST_PREFIX "${ARG_TEST_PREFIX}" TIMEOUT "${ARG_TIMEOUT}")
endfunction()

# vyx_add_benchmark(<name> SOURCES <files...> LIBS <targets...>)
function(vyx_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark benchmark::benchmark_main vyxbenchsupport ${ARG_LIBS})
  vyx_link_with_lld(${name})
  add_dependencies(benchmarks ${name})
endfunction()

# vyx_install(<RUNTIME|LIBRARY|FILES> <destination> <targets or files...>)
# Installs the targets (or files) into the destination below the prefix and
# records each one's installed name there: the uninstaller removes what the
# suite put in place by these names, never a whole folder others may share.
function(vyx_install kind destination)
  if(kind STREQUAL "FILES")
    install(FILES ${ARGN} DESTINATION ${destination})
    foreach(file ${ARGN})
      get_filename_component(name ${file} NAME)
      set_property(GLOBAL APPEND PROPERTY VYX_INSTALLED_ENTRIES "${destination}|${name}")
    endforeach()
  else()
    install(TARGETS ${ARGN} ${kind} DESTINATION ${destination})
    foreach(target ${ARGN})
      set_property(GLOBAL APPEND PROPERTY VYX_INSTALLED_ENTRIES "${destination}|$<TARGET_FILE_NAME:${target}>")
    endforeach()
  endif()
endfunction()

# vyx_install_component(<target>): a media-framework component, installed in
# the components' folder; it finds the suite's libraries one folder up.
function(vyx_install_component target)
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/..;$ORIGIN")
  vyx_install(LIBRARY ${VYX_INSTALL_COMPONENTDIR} ${target})
endfunction()

# A tool that loads the suite's components from their folders at run time
# gets them built with it when it is built by name.
function(vyx_add_component_dependencies target)
  foreach(component Velko Gribo Felsk)
    if(TARGET ${component})
      add_dependencies(${target} ${component})
    endif()
  endforeach()
endfunction()

# vyx_write_install_list(<header>): writes what vyx_install recorded as a C++
# header defining VYX_INSTALLED_ENTRIES, a list of {"destination", "name"}.
function(vyx_write_install_list header)
  get_property(entries GLOBAL PROPERTY VYX_INSTALLED_ENTRIES)
  set(text "// Written by CMake: what the install rules put in place, {destination, name}.\n#pragma once\n")
  string(APPEND text "#define VYX_INSTALLED_ENTRIES \\\n")
  foreach(entry ${entries})
    string(REPLACE "|" "\", \"" pair "${entry}")
    string(APPEND text "    {\"${pair}\"}, \\\n")
  endforeach()
  string(APPEND text "\n")
  file(GENERATE OUTPUT ${header} CONTENT "${text}")
endfunction()

# vyx_add_codec_library_copies(<target> [TAMSA] [DEPENDS <extra targets...>])
# A target that puts the DNxHD and DV codec libraries where the codec modules
# look for them beside the programs of this folder (the DV libraries inside
# their framework folders), and with TAMSA the image-primitive library too.
# One target copies them, so programs linked side by side do not write the
# same files at once.
function(vyx_add_codec_library_copies name)
  cmake_parse_arguments(ARG "TAMSA" "" "DEPENDS" ${ARGN})
  set(frameworks ${CMAKE_CURRENT_BINARY_DIR}/Contents/Frameworks)
  set(tamsa_copy)
  if(ARG_TAMSA)
    set(tamsa_copy COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:tamsa> ${CMAKE_CURRENT_BINARY_DIR}/)
    list(APPEND ARG_DEPENDS tamsa)
  endif()
  add_custom_target(${name}
    ${tamsa_copy}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:DNxHDCodec64> ${CMAKE_CURRENT_BINARY_DIR}/
    COMMAND ${CMAKE_COMMAND} -E make_directory ${frameworks}/mc_enc_dv100.framework/Versions/8.5
      ${frameworks}/mc_dec_dv100.framework/Versions/8.5
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:mc_enc_dv100>
      ${frameworks}/mc_enc_dv100.framework/Versions/8.5/mc_enc_dv100
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:mc_dec_dv100>
      ${frameworks}/mc_dec_dv100.framework/Versions/8.5/mc_dec_dv100
    DEPENDS DNxHDCodec64 mc_enc_dv100 mc_dec_dv100 ${ARG_DEPENDS})
endfunction()
