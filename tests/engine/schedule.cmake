# The automatic clean's setting, its task definition read by the system's XML parser, and the
# task registered and removed through the Task Scheduler of the test prefix.
tarnix_add_test(schedule_test
  SOURCES uSchedule_test.cpp uTaskScheduler_test.cpp
  LIBS tnx_engine)
