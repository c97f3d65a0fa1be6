# SPDX-License-Identifier: MIT
# Finds the Regina REXX interpreter's SAA API: rexxsaa.h and libregina.
# Defines the imported target Regina::Regina.
find_path(REGINA_INCLUDE_DIR rexxsaa.h)
find_library(REGINA_LIBRARY NAMES regina)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Regina
  REQUIRED_VARS REGINA_LIBRARY REGINA_INCLUDE_DIR
  REASON_FAILURE_MESSAGE
    "The Regina REXX development files are missing: install Debian's libregina3-dev (apt-get install libregina3-dev regina-rexx).")
if(Regina_FOUND AND NOT TARGET Regina::Regina)
  add_library(Regina::Regina UNKNOWN IMPORTED)
  set_target_properties(Regina::Regina PROPERTIES
    IMPORTED_LOCATION "${REGINA_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${REGINA_INCLUDE_DIR}")
endif()
