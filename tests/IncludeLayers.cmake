# SPDX-License-Identifier: GPL-2.0-or-later
# Checks the include lines of src/ and tools/ against the layers: a folder
# includes its own headers and those of the layers below it, never a higher
# one, and every include of ours names its folder ("engine/File.h").
#   cmake -DSOURCE_DIR=<checkout> -P tests/IncludeLayers.cmake
# Fails naming each offending line. The build enforces the same through the
# include directories; this names the line where a compiler names a file.

set(below_analysers analysers)
set(below_host host)
set(below_engine engine analysers host)
set(below_playlist playlist ${below_engine})
set(below_rebuild rebuild ${below_engine})
set(below_operations operations playlist rebuild ${below_engine})
set(below_cli cli ${below_operations})
set(below_window window ${below_operations})
set(below_evobuild evobuild ${below_engine})
set(below_mksample evobuild ${below_engine})

set(folders analysers host engine playlist rebuild operations cli window)
set(failures "")
foreach(folder ${folders} evobuild mksample)
  if(folder STREQUAL "evobuild" OR folder STREQUAL "mksample")
    set(dir ${SOURCE_DIR}/tools/${folder})
  else()
    set(dir ${SOURCE_DIR}/src/${folder})
  endif()
  file(GLOB files ${dir}/*.h ${dir}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
      string(FIND "${header}" "/" slash)
      if(header MATCHES "\\.\\.")
        list(APPEND failures "${shown}: ${line}: no include leaves its folder by \"..\"")
      elseif(slash EQUAL -1)
        # A header of the folder itself, without the folder: only the tool
        # that is no library may do that.
        if(NOT folder STREQUAL "mksample")
          list(APPEND failures "${shown}: ${line}: name the folder (\"${folder}/${header}\")")
        endif()
      else()
        string(SUBSTRING "${header}" 0 ${slash} included)
        list(FIND below_${folder} ${included} allowed)
        if(allowed EQUAL -1)
          string(REPLACE ";" ", " may "${below_${folder}}")
          list(APPEND failures "${shown}: ${line}: ${folder} may include only ${may}")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  string(REPLACE ";" "\n" text "${failures}")
  message(FATAL_ERROR "Includes against the layers:\n${text}")
endif()
message(STATUS "Every include follows the layers.")
