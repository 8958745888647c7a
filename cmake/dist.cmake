# The package for DOS users: `cmake --build --preset dos --target dist`
# makes build/dos/dist/PARK.IMG (a 1.44 MB FAT12 data floppy) and
# build/dos/dist/park.zip, both holding the three programs, README.TXT, the
# batch examples and LICENSE.TXT, and build/dos/dist/freedos/PARK.ZIP, the
# same as a FreeDOS package (APPINFO/PARK.LSM, BIN/, DOC/PARK/). Text files
# go in with CR LF line ends. Needs mtools (mformat, mcopy) and zip.
#
# Included from the DOS build, this file defines the target; run with
# cmake -P (SRC, BIN, the programs' DOS names PROGRAMS, comma-separated, and
# the tools given with -D), it builds the package.

set(DIST_TEXTS README.TXT ASK.BAT PARK.BAT)
include(${CMAKE_CURRENT_LIST_DIR}/dos-text.cmake)

if(NOT CMAKE_SCRIPT_MODE_FILE)
  find_program(DIST_MFORMAT mformat)
  find_program(DIST_MCOPY mcopy)
  find_program(DIST_ZIP zip)
  set(dist_inputs)
  set(dist_targets)
  foreach(dos_name IN LISTS PARKDISK_DOS_PROGRAMS)
    list(APPEND dist_inputs ${CMAKE_BINARY_DIR}/${dos_name}.COM)
    list(APPEND dist_targets ${dos_name}.elf)
  endforeach()
  string(REPLACE ";" "," dist_programs "${PARKDISK_DOS_PROGRAMS}")
  foreach(f IN LISTS DIST_TEXTS)
    list(APPEND dist_inputs ${CMAKE_SOURCE_DIR}/dist/${f})
  endforeach()
  list(APPEND dist_inputs ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/dist/PARK.LSM)
  set(dist_outputs ${CMAKE_BINARY_DIR}/dist/PARK.IMG ${CMAKE_BINARY_DIR}/dist/park.zip
                   ${CMAKE_BINARY_DIR}/dist/freedos/PARK.ZIP)
  # Built afresh every time, not only when an input changed: an image that
  # DOSBox mounted writable carries what was written onto it (PARKCON > LOG)
  # and is newer than its inputs.
  add_custom_target(dist
    COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_SOURCE_DIR} -DBIN=${CMAKE_BINARY_DIR} -DPROGRAMS=${dist_programs}
            -DVERSION=${PROJECT_VERSION} -DMFORMAT=${DIST_MFORMAT} -DMCOPY=${DIST_MCOPY} -DZIP=${DIST_ZIP}
            -P ${CMAKE_SOURCE_DIR}/cmake/dist.cmake
    BYPRODUCTS ${dist_outputs}
    DEPENDS ${dist_inputs} ${CMAKE_SOURCE_DIR}/cmake/dist.cmake ${CMAKE_SOURCE_DIR}/cmake/dos-text.cmake
    COMMENT "Packing dist/PARK.IMG, dist/park.zip and dist/freedos/PARK.ZIP"
    VERBATIM)
  add_dependencies(dist ${dist_targets})
  return()
endif()

string(REPLACE "," ";" DIST_PROGRAMS "${PROGRAMS}")
list(TRANSFORM DIST_PROGRAMS APPEND .COM)

foreach(tool MFORMAT MCOPY ZIP)
  if(NOT EXISTS "${${tool}}")
    message(FATAL_ERROR "dist: ${tool} not found: install the Debian packages mtools and zip")
  endif()
endforeach()

set(out ${BIN}/dist)
set(files ${out}/files)
set(freedos ${out}/freedos/files)
file(REMOVE_RECURSE ${files} ${freedos})
file(REMOVE ${out}/PARK.IMG ${out}/park.zip ${out}/freedos/PARK.ZIP)
file(MAKE_DIRECTORY ${files} ${freedos}/APPINFO ${freedos}/BIN ${freedos}/DOC/PARK)
foreach(f IN LISTS DIST_PROGRAMS)
  file(COPY_FILE ${BIN}/${f} ${files}/${f})
  file(COPY_FILE ${BIN}/${f} ${freedos}/BIN/${f})
endforeach()
# Texts: kept with LF ends in the source, given DOS line ends here.
foreach(f IN LISTS DIST_TEXTS)
  parkdisk_dos_text(${SRC}/dist/${f} ${files}/${f})
endforeach()
parkdisk_dos_text(${SRC}/LICENSE ${files}/LICENSE.TXT)
# The FreeDOS package: the programs in BIN with the batch examples beside
# them (they call the programs by name: run from BIN, or from anywhere with
# BIN on the PATH), README.TXT and the licence in DOC/PARK, and the
# description its package managers read.
foreach(f ASK.BAT PARK.BAT)
  file(COPY_FILE ${files}/${f} ${freedos}/BIN/${f})
endforeach()
foreach(f README.TXT LICENSE.TXT)
  file(COPY_FILE ${files}/${f} ${freedos}/DOC/PARK/${f})
endforeach()
configure_file(${SRC}/dist/PARK.LSM ${out}/freedos/PARK.LSM @ONLY)
parkdisk_dos_text(${out}/freedos/PARK.LSM ${freedos}/APPINFO/PARK.LSM)

set(names ${DIST_PROGRAMS} ${DIST_TEXTS} LICENSE.TXT)
function(run)
  execute_process(COMMAND ${ARGV} WORKING_DIRECTORY ${files} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dist: failed (${status}): ${ARGV}")
  endif()
endfunction()
# A blank 1.44 MB FAT12 data floppy (not bootable), then the files.
run(${MFORMAT} -C -i ${out}/PARK.IMG -f 1440 -v PARK ::)
run(${MCOPY} -i ${out}/PARK.IMG -m ${names} ::)
run(${ZIP} -q -X -j ${out}/park.zip ${names})
execute_process(COMMAND ${ZIP} -q -X -9 -r -k ${out}/freedos/PARK.ZIP APPINFO BIN DOC
                WORKING_DIRECTORY ${freedos} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dist: zip of the FreeDOS package failed (${status})")
endif()
