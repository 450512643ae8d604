# cmake -DRUN=wine-run.sh -DSTATE=dir -DQARN=qarn.exe -DSOURCES=dir -DDEMO=dir -P MakeDemo.cmake
#
# Builds the demo folder in a fresh staging folder with qarn.exe under Wine,
# the way the window runs it, and puts it in place only when every step worked:
#   qarn.exe, qb_scripts.prx (all five scripts), level1.qb and level2.qb
#   (compiled), intro.txt and credits.txt (decompiled through cmd /c ... > NAME.txt
#   and checked against their sources byte for byte). boss.qb is only in the archive.
cmake_minimum_required(VERSION 3.20)
foreach(var RUN STATE QARN SOURCES DEMO)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "MakeDemo.cmake needs -D${var}=...")
  endif()
endforeach()

set(stage ${DEMO}.staging)
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage})
file(COPY ${QARN} DESTINATION ${stage})
set(scripts intro level1 level2 boss credits)
foreach(s IN LISTS scripts)
  file(COPY ${SOURCES}/${s}.txt DESTINATION ${stage})
endforeach()

# qarn(ARGS...): runs a command line in the staging folder under Wine; fails the build on error.
# Output goes to files, not pipes: a wineserver started by the step keeps the
# handles it inherited, and a pipe would hold the step until the server exits.
function(qarn)
  execute_process(COMMAND sh -c "exec \"$@\" >.step-out 2>.step-err" qarn-step ${RUN} ${STATE} ${ARGN}
                  WORKING_DIRECTORY ${stage} RESULT_VARIABLE rc)
  file(READ ${stage}/.step-out out)
  file(READ ${stage}/.step-err err)
  file(REMOVE ${stage}/.step-out ${stage}/.step-err)
  string(REPLACE "\r" "" out "${out}")
  string(STRIP "${out}" out)
  if(out)
    message(STATUS "${out}")
  endif()
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "demo: '${ARGN}' failed (${rc}): ${err}")
  endif()
endfunction()

foreach(s IN LISTS scripts)
  qarn(qarn.exe -c ${s}.txt)
endforeach()
list(TRANSFORM scripts APPEND .qb OUTPUT_VARIABLE compiled)
qarn(qarn.exe -p c qb_scripts.prx ${compiled})

# The text scripts of the folder come back out of their compiled form.
foreach(s intro credits)
  file(REMOVE ${stage}/${s}.txt)
  qarn(cmd /c qarn.exe -d ${s}.qb   > ${s}.txt)
  file(SHA256 ${stage}/${s}.txt got)
  file(SHA256 ${SOURCES}/${s}.txt want)
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "demo: ${s}.txt did not come back byte for byte")
  endif()
endforeach()

file(REMOVE ${stage}/level1.txt ${stage}/level2.txt ${stage}/boss.txt
            ${stage}/intro.qb ${stage}/credits.qb ${stage}/boss.qb)
file(TOUCH ${stage}/.made-by-qarn)
file(REMOVE_RECURSE ${DEMO})
file(RENAME ${stage} ${DEMO})
message(STATUS "demo folder: ${DEMO}")
