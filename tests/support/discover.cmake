# Registers the tests of one test binary with CTest, run after the binary is built.
#
# Starting a sanitizer-built process with Qt costs more than most tests take, so the tests of a
# suite run together in one process (each with a fresh home of its own, support/scratchhome.h).
# A test named in ALONE gets a process of its own; one named in SLOW too, labelled "slow" and
# started first so that it overlaps the rest. CTest ends a process after TIMEOUT seconds, one
# labelled slow after SLOW_TIMEOUT.
#
#   cmake -D EXE=binary -D OUT=file.cmake -D SLOW=A.x:B.y -D ALONE=C.z -D TIMEOUT=s -D SLOW_TIMEOUT=s
#         -P discover.cmake
cmake_minimum_required(VERSION 3.22)

if(NOT TIMEOUT OR NOT SLOW_TIMEOUT)
  message(FATAL_ERROR "discover.cmake needs TIMEOUT and SLOW_TIMEOUT")
endif()

# Every test: offscreen Qt, numbers in the "C" locale.
set(ENV "QT_QPA_PLATFORM=offscreen;LC_ALL=C")
# At most this many tests to a process.
set(chunk 12)
string(REPLACE ":" ";" slow "${SLOW}")
string(REPLACE ":" ";" alone "${ALONE}")
list(APPEND alone ${slow})

execute_process(COMMAND "${EXE}" --gtest_list_tests
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${status}):\n${listing}${errors}")
endif()

# gtest lists "Suite." then "  Test" lines, each perhaps followed by "  # GetParam() = ...".
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
set(suite)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "  #.*$" "" line "${line}")
  if(line MATCHES "^  ([^ ]+)$")
    list(APPEND "tests_${suite}" "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^([^ ]+)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
  endif()
endforeach()

set(script "")
function(register name filter cost more)
  set(timeout ${TIMEOUT})
  if(more MATCHES "LABELS slow")
    set(timeout ${SLOW_TIMEOUT})
  endif()
  string(APPEND script
    "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES ENVIRONMENT [==[${ENV}]==] COST ${cost} TIMEOUT ${timeout}${more})\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()
# A skipped test alone is reported as skipped; in a group, the others still count.
set(skips [==[ SKIP_REGULAR_EXPRESSION [=[\[  SKIPPED \]]=]]==])

# An entry of SLOW or ALONE names one test, or a whole suite as "Suite.*".
macro(listed list full)
  set(hit FALSE)
  if("${full}" IN_LIST ${list} OR "${suite}.*" IN_LIST ${list})
    set(hit TRUE)
  endif()
endmacro()

set(found)
foreach(suite IN LISTS suites)
  set(together)
  foreach(test IN LISTS "tests_${suite}")
    set(full "${suite}.${test}")
    listed(alone "${full}")
    if(hit)
      list(APPEND found "${full}" "${suite}.*")
      listed(slow "${full}")
      if(hit)
        register("${full}" "${full}" 1000 " LABELS slow${skips}")
      else()
        register("${full}" "${full}" 100 "${skips}")
      endif()
    elseif(NOT test MATCHES "^DISABLED_")
      list(APPEND together "${full}")
    endif()
  endforeach()
  # The rest in processes of at most `chunk` tests, so that no process runs long.
  list(LENGTH together n)
  if(n EQUAL 0)
    continue()
  elseif(n EQUAL 1)
    register("${together}" "${together}" 1 "")
  elseif(n LESS_EQUAL chunk AND NOT found MATCHES "(^|;)${suite}\\.")
    register("${suite}.*" "${suite}.*" ${n} "")
  else()
    math(EXPR parts "(${n} + ${chunk} - 1) / ${chunk}")
    foreach(part RANGE 1 ${parts})
      math(EXPR first "(${part} - 1) * ${n} / ${parts}")
      math(EXPR count "${part} * ${n} / ${parts} - ${first}")
      list(SUBLIST together ${first} ${count} some)
      string(REPLACE ";" ":" filter "${some}")
      register("${suite}.* (${part}/${parts})" "${filter}" ${count} "")
    endforeach()
  endif()
endforeach()

# A name in the lists that is no longer a test is a stale entry.
foreach(full IN LISTS alone)
  if(NOT full IN_LIST found)
    file(REMOVE "${OUT}")
    message(FATAL_ERROR "${EXE} has no test ${full} (named in its SLOW or ALONE list)")
  endif()
endforeach()

file(WRITE "${OUT}" "${script}")
