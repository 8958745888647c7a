# Run after linking a DOS program (cmake -DMAP=file -DNAME=program -P ...):
# fails when the link pulled a helper out of libgcc. Those helpers take their
# arguments on the stack, while the DOS code is built with -mregparm=3 and
# passes them in registers, so such a program would compute garbage.
file(STRINGS "${MAP}" members REGEX "^[^ \t].*libgcc\\.a\\(")
if(members)
  file(REMOVE "${ELF}")
  list(JOIN members "\n" text)
  message(FATAL_ERROR "${NAME}: a libgcc helper was linked in (avoid 64-bit division and the like):\n${text}")
endif()
