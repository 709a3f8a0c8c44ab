# hr_test(<name> CORE|GUI <sources...>)
# Each test program gets a folder of its own, so that the folder beside the
# test binary can serve as a private program folder (data/, txt/, reports/).
function(hr_test name kind)
  add_executable(${name} ${ARGN})
  if(kind STREQUAL "CORE")
    target_link_libraries(${name} PRIVATE hrcore Qt6::Test)
  else()
    target_link_libraries(${name} PRIVATE hrgui Qt6::Test)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/testbin/${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime;HR_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/xdg-runtime)
file(CHMOD ${CMAKE_BINARY_DIR}/xdg-runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
