# SPDX-License-Identifier: GPL-2.0-or-later
# Run by CPack on the files staged for the package: strips the programs as
# Debian's own packages are, of their symbols and of the .comment and .note
# sections that only say which compiler made them.
file(GLOB programs ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*)
if(NOT programs)
  message(FATAL_ERROR "No program staged in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin")
endif()
foreach(program ${programs})
  execute_process(
    COMMAND ${CPACK_VANTREL_STRIP} --remove-section=.comment --remove-section=.note ${program}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
