# Writes zircore.pc and zircore-fp-contract.pc while installing (included by the install code of
# the top-level CMakeLists.txt). The prefix is the one the tree is being installed under, so that
# pkg-config prints plain paths (/opt/zir/include, not /opt/zir/lib/pkgconfig/../../include). A
# tree moved elsewhere after installing is found with `pkg-config --define-prefix`, which takes
# the prefix from where the .pc file now lies.
#
# In:  ZIR_PC_TEMPLATE    cmake/zircore.pc.in
#      ZIR_PC_LIBDIR      the library directory, relative to the prefix (or absolute)
#      ZIR_PC_INCLUDEDIR  the header directory, relative to the prefix (or absolute)
#      ZIR_PC_VERSION     the project's version
#      ZIR_PC_WORK_DIR    a folder of the build tree for the files before they are installed
#      CMAKE_INSTALL_PREFIX, and DESTDIR in the environment, as for every install rule

set(ZIR_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
string(REGEX REPLACE "(.)/+$" "\\1" ZIR_PC_PREFIX "${ZIR_PC_PREFIX}")
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${ZIR_PC_${dir}}")
    set(ZIR_PC_${dir}_FULL "${ZIR_PC_${dir}}")
  else()
    set(ZIR_PC_${dir}_FULL "${ZIR_PC_PREFIX}/${ZIR_PC_${dir}}")
  endif()
  # below the prefix: written as ${prefix}/..., which is what --define-prefix replaces
  string(FIND "${ZIR_PC_${dir}_FULL}" "${ZIR_PC_PREFIX}/" at)
  if(at EQUAL 0)
    string(LENGTH "${ZIR_PC_PREFIX}" length)
    string(SUBSTRING "${ZIR_PC_${dir}_FULL}" ${length} -1 below)
    set(ZIR_PC_${dir}_FULL "\${prefix}${below}")
  endif()
endforeach()
set(pc_libdir "${ZIR_PC_LIBDIR}")
set(ZIR_PC_LIBDIR "${ZIR_PC_LIBDIR_FULL}")
set(ZIR_PC_INCLUDEDIR "${ZIR_PC_INCLUDEDIR_FULL}")

# One work folder per destination: installs of one build tree into two prefixes at once do not
# share a file.
string(SHA1 tag "$ENV{DESTDIR}${ZIR_PC_PREFIX}")
string(SUBSTRING "${tag}" 0 12 tag)
set(work "${ZIR_PC_WORK_DIR}/${tag}")
file(MAKE_DIRECTORY "${work}")
file(READ "${ZIR_PC_TEMPLATE}" template)

# zircore: compile flags with -ffp-contract=off, so that the inlined float operators of the
# headers round as the library's own code does.
set(ZIR_PC_NAME zircore)
set(ZIR_PC_DESCRIPTION "ZIR Core, the core support library of the ZIR image-processing framework")
set(ZIR_PC_FP_CFLAGS " -ffp-contract=off")
string(CONFIGURE "${template}" text @ONLY)
file(WRITE "${work}/zircore.pc" "${text}")

# zircore-fp-contract: the same library, its headers under the consumer's own contraction flags.
set(ZIR_PC_NAME zircore-fp-contract)
set(ZIR_PC_DESCRIPTION "ZIR Core, with the floating-point contraction flags left to the consumer")
set(ZIR_PC_FP_CFLAGS "")
string(CONFIGURE "${template}" text @ONLY)
file(WRITE "${work}/zircore-fp-contract.pc" "${text}")

if(IS_ABSOLUTE "${pc_libdir}")
  set(destination "${pc_libdir}/pkgconfig")
else()
  set(destination "${ZIR_PC_PREFIX}/${pc_libdir}/pkgconfig")
endif()
file(INSTALL DESTINATION "${destination}" TYPE FILE FILES "${work}/zircore.pc" "${work}/zircore-fp-contract.pc")
