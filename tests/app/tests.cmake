hr_test(test_login GUI ${TEST_DIR}/test_login.cpp)
hr_test(test_startup_broken GUI ${TEST_DIR}/test_startup_broken.cpp)
hr_test(test_shell GUI ${TEST_DIR}/test_shell.cpp)
hr_test(test_shell_accounts GUI ${TEST_DIR}/test_shell_accounts.cpp)
hr_test(tst_accountrules CORE ${TEST_DIR}/tst_accountrules.cpp)
hr_server_test(tst_accountrules)
hr_test(test_chinese GUI ${TEST_DIR}/test_chinese.cpp)
# The real executable under Xvfb, driven by xdotool; skipped where those are not installed.
find_program(XVFB_RUN xvfb-run)
find_program(XDOTOOL xdotool)
find_program(SQLITE3_SHELL sqlite3)
if(XVFB_RUN AND XDOTOOL AND SQLITE3_SHELL)
  add_test(NAME exit_database
    COMMAND bash ${TEST_DIR}/exit_database.sh $<TARGET_FILE:hr> ${CMAKE_BINARY_DIR}/testbin/exit_database)
  set_tests_properties(exit_database PROPERTIES TIMEOUT 120 LABELS windows)
endif()
hr_test(test_serverchoice GUI ${TEST_DIR}/tst_serverchoice.cpp)
hr_test(test_smallscreen GUI ${TEST_DIR}/test_smallscreen.cpp)
hr_test(tst_clerktexts CORE ${TEST_DIR}/tst_clerktexts.cpp)
# Both executables' command lines and the data folder of an installed copy, from a shell.
add_test(NAME cli_options
  COMMAND bash ${TEST_DIR}/cli_options.sh $<TARGET_FILE:hr> $<TARGET_FILE:bak> ${PROJECT_VERSION} ${CMAKE_BINARY_DIR}/testbin/cli_options)
set_tests_properties(cli_options PROPERTIES TIMEOUT 120)
hr_test(tst_commandline CORE ${TEST_DIR}/tst_commandline.cpp)
