# Builds every layer probe: a probe named ok_* must compile, every other must fail to find its
# include. Run by CTest as `cmake -DBUILD_DIR=... -DPROBES=... -P check_layers.cmake`.
foreach(probe ${PROBES})
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${probe}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(probe MATCHES "^vorla_probe_ok_")
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${probe} should compile:\n${out}")
    endif()
  elseif(status EQUAL 0)
    message(FATAL_ERROR "${probe} compiled, but its include crosses a layer")
  elseif(NOT out MATCHES "No such file or directory")
    message(FATAL_ERROR "${probe} failed for another reason than its include:\n${out}")
  else()
    message(STATUS "${probe}: refused as it should be")
  endif()
endforeach()
