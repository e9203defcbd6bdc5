# Run by cpack after it has made the packages (CPACK_POST_BUILD_SCRIPTS): writes the mode
# of each member of a .deb's outer ar archive as 100644. cpack copies those modes from
# its work files, which the umask of the one who builds has shaped, so two builds under
# different umasks would otherwise differ in these bytes alone.
#
# An ar archive is "!<arch>\n", then for each member a 60-byte header of ASCII fields
# (name 16, time 12, owner 6, group 6, mode 8, size 10, "`\n") and its data, padded to an
# even length.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE ${package} archive_size)
  set(mode_field ${CPACK_TOPLEVEL_DIRECTORY}/ar-member-mode)
  file(WRITE ${mode_field} "100644  ")
  set(header_at 8)
  while(header_at LESS archive_size)
    file(READ ${package} header OFFSET ${header_at} LIMIT 60)
    string(SUBSTRING "${header}" 48 10 member_size)
    string(STRIP "${member_size}" member_size)
    if(NOT member_size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${package}: no ar member header at byte ${header_at}")
    endif()
    math(EXPR mode_at "${header_at} + 40")
    execute_process(COMMAND dd of=${package} bs=1 seek=${mode_at} conv=notrunc status=none
                    INPUT_FILE ${mode_field} COMMAND_ERROR_IS_FATAL ANY)
    math(EXPR header_at "${header_at} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
  file(REMOVE ${mode_field})
endforeach()
