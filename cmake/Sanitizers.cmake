# Applies ZARNO_SANITIZE to every target of the build. A finding aborts the
# process, so a sanitizer report always fails the test that caused it.
if(ZARNO_SANITIZE)
  list(JOIN ZARNO_SANITIZE "," _zarno_san)
  add_compile_options(-fsanitize=${_zarno_san} -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${_zarno_san})
  if("undefined" IN_LIST ZARNO_SANITIZE)
    # Qt's libraries are not instrumented; the vptr check would report their
    # objects' type info as foreign.
    add_compile_options(-fno-sanitize-recover=all -fno-sanitize=vptr)
  endif()
endif()

# ZARNO_BUILD_FUZZ (clang only) gives every library libFuzzer's coverage
# instrumentation without libFuzzer itself, so that each fuzz target links
# the libraries as they are and brings libFuzzer and its main alone
# (zarno_add_fuzz_test). Programs take the instrumentation's runtime with
# them at link time; their own code is left as it is.
if(ZARNO_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ZARNO_BUILD_FUZZ needs clang")
  endif()
  add_compile_options($<$<NOT:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>>:-fsanitize=fuzzer-no-link>)
  add_link_options(-fsanitize=fuzzer-no-link)
endif()
