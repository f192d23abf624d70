# Runs one harness for a fixed number of executions from a fixed random seed,
# over its checked-in regression inputs and its generated seeds. New inputs
# the run finds go to a scratch directory emptied first, never into the
# checked-in corpus, so every run starts from the same inputs.
# A harness with a dictionary of its input's words (fuzz/<harness>.dict) gets it.
#   cmake -DHARNESS=... -DWORK=... -DCORPUS=... -DSEEDS=... -DRUNS=... [-DDICTIONARY=...] -P runharness.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/found ${WORK}/artifacts)
set(inputs ${WORK}/found)
foreach(dir ${CORPUS} ${SEEDS})
  if(IS_DIRECTORY ${dir})
    list(APPEND inputs ${dir})
  endif()
endforeach()
set(options "")
if(DICTIONARY AND EXISTS ${DICTIONARY})
  list(APPEND options -dict=${DICTIONARY})
endif()
execute_process(
  COMMAND ${HARNESS} ${options} -runs=${RUNS} -seed=1 -timeout=10 -rss_limit_mb=2048
    -artifact_prefix=${WORK}/artifacts/ -print_final_stats=1 ${inputs}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${HARNESS} failed (${status}); the input is in ${WORK}/artifacts")
endif()
