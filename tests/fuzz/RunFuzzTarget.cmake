# Runs one fuzz target for a while on a copy of its seed corpus, so that the inputs libFuzzer adds
# stay in the build folder. Arguments: -DTARGET=<executable> -DSEEDS=<folder> -DWORK=<folder>
# -DSECONDS=<n>. A crash, a leak, undefined behaviour or one input slower than a second fails the
# run; libFuzzer keeps that input in WORK.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus)
file(COPY ${SEEDS}/ DESTINATION ${WORK}/corpus)
execute_process(
    COMMAND ${TARGET} -max_total_time=${SECONDS} -timeout=1 -rss_limit_mb=2048 -print_final_stats=1
            -artifact_prefix=${WORK}/ ${WORK}/corpus
    WORKING_DIRECTORY ${WORK}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TARGET} failed (${result}); the input is kept in ${WORK}")
endif()
