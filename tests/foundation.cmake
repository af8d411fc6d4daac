# Foundation area: container, math, list files, the file rules, number fields, log files, the notice lines for the player.
viz_test(foundation_arraylist_test SOURCES foundation_arraylist_test.cpp MODULES trel)
viz_test(foundation_kolt_test SOURCES foundation_kolt_test.cpp MODULES trel)
viz_test(foundation_listfile_test SOURCES foundation_listfile_test.cpp MODULES trel)
viz_test(foundation_file_test SOURCES foundation_file_test.cpp MODULES trel)
viz_test(foundation_parse_test SOURCES foundation_parse_test.cpp MODULES trel)
viz_test(foundation_log_test SOURCES foundation_log_test.cpp MODULES log)
viz_test(foundation_notice_test SOURCES foundation_notice_test.cpp MODULES log)
