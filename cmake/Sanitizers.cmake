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
