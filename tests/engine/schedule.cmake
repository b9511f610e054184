# The automatic clean's setting, its task definition read by the system's XML parser, and the
# task registered and removed through the Task Scheduler of the test prefix.
tarnix_add_test(schedule_test
  SOURCES uSchedule_test.cpp uTaskScheduler_test.cpp
  LIBS tnx_engine)
# The product's one task is shared with the console's scheduled-clean tests.
set_tests_properties(schedule_test PROPERTIES RESOURCE_LOCK tnx_task_scheduler)
