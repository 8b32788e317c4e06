# Builds the template database from the schema file with isql-fb through the embedded engine
# (no server). Called by the build as: cmake -DISQL=... -DSCHEMA=... -DOUTPUT=... -DLOCKDIR=...
#   -P MakeTemplate.cmake
# The database is made under a temporary name and renamed, so a failed run leaves no template.
get_filename_component(outdir "${OUTPUT}" DIRECTORY)
set(partial "${OUTPUT}.partial")
set(script "${outdir}/leer-create.sql")
file(REMOVE "${partial}")
file(MAKE_DIRECTORY "${LOCKDIR}")
file(READ "${SCHEMA}" schema)
file(WRITE "${script}"
    "SET SQL DIALECT 3;\n"
    "CREATE DATABASE '${partial}' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;\n"
    "${schema}")
# A lock folder of the build's own: the engine's default /tmp/firebird may belong to another user.
set(ENV{FIREBIRD_LOCK} "${LOCKDIR}")
execute_process(COMMAND "${ISQL}" -q -b -i "${script}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(REMOVE "${script}")
if(NOT result EQUAL 0)
    file(REMOVE "${partial}")
    message(FATAL_ERROR "isql-fb could not build the template database:\n${output}")
endif()
file(RENAME "${partial}" "${OUTPUT}")
