# Fails naming every test of the build that CTest would let run without a time-out: such a
# test, hung, would hold the suite until CI's own limit with no failure named.
#
#   cmake -D CTEST=ctest -D DIR=build-folder -P timeouts.cmake
cmake_minimum_required(VERSION 3.22)

execute_process(COMMAND "${CTEST}" --show-only=json-v1 --test-dir "${DIR}"
                OUTPUT_VARIABLE json ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest --show-only failed (${status}): ${errors}")
endif()
# CTest writes a test's name at one depth and its properties' names two deeper; read as lines,
# since the JSON commands read the whole listing again for every value. Another layout finds
# no test or no time-out, and fails.
string(FIND "${json}" "\n  \"tests\" :" at)
string(SUBSTRING "${json}" ${at} -1 json)
string(REPLACE ";" "," json "${json}")
string(REGEX MATCHALL "\n      \"name\" : \"[^\n]*\"|\n          \"name\" : \"TIMEOUT\"" lines "${json}")
set(count 0)
set(without)
set(name)
set(timed TRUE)
foreach(line IN LISTS lines)
  if(line MATCHES "TIMEOUT\"$")
    set(timed TRUE)
    continue()
  endif()
  if(NOT timed)
    list(APPEND without "${name}")
  endif()
  string(REGEX REPLACE "^\n *\"name\" : \"(.*)\"$" "\\1" name "${line}")
  math(EXPR count "${count} + 1")
  set(timed FALSE)
endforeach()
if(NOT timed)
  list(APPEND without "${name}")
endif()
if(count LESS 2 OR without)
  list(JOIN without "\n  " names)
  message(FATAL_ERROR "${count} tests; without a time-out:\n  ${names}")
endif()
message(STATUS "${count} tests, each with a time-out")
