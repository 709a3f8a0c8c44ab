# The corpus replay runs in every build; the libFuzzer programs only with -DHR_FUZZ=ON and clang.
hr_test(test_fuzzcorpus GUI ${TEST_DIR}/tst_fuzzcorpus.cpp ${TEST_DIR}/entries.h ${TEST_DIR}/entries.cpp)
target_compile_definitions(test_fuzzcorpus PRIVATE HR_FUZZ_DIR="${TEST_DIR}")

if(HR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "HR_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
  endif()
  # Only the readers of outside bytes and what they include, instrumented for coverage and sanitizers.
  file(GLOB _fuzz_sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/platform/text/*.cpp ${CMAKE_SOURCE_DIR}/src/platform/sheet/*.cpp)
  list(APPEND _fuzz_sources
    ${CMAKE_SOURCE_DIR}/src/platform/image/bmp.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/image/picture.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/report/reporttemplate.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/report/preparedreport.cpp
    ${TEST_DIR}/entries.cpp)
  set(_fuzz_flags -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_library(hrfuzzreaders STATIC ${_fuzz_sources})
  target_include_directories(hrfuzzreaders PUBLIC ${CMAKE_SOURCE_DIR}/src ${TEST_DIR})
  target_compile_options(hrfuzzreaders PRIVATE ${_fuzz_flags})
  target_link_libraries(hrfuzzreaders PUBLIC Qt6::Core Qt6::Gui Qt6::PrintSupport JPEG::JPEG
    PkgConfig::XLSXWRITER PkgConfig::MINIZIP)
  foreach(_target jpeg bmp frf frp listfile gbk biff2 xls xlsx tabtext)
    add_executable(fuzz_${_target} ${TEST_DIR}/fuzztarget.cpp)
    target_compile_definitions(fuzz_${_target} PRIVATE HR_FUZZ_TARGET="${_target}")
    target_compile_options(fuzz_${_target} PRIVATE ${_fuzz_flags})
    target_link_libraries(fuzz_${_target} PRIVATE hrfuzzreaders)
    target_link_options(fuzz_${_target} PRIVATE -fsanitize=fuzzer,address,undefined)
    set_target_properties(fuzz_${_target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  endforeach()
endif()
