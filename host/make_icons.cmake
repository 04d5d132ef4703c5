# Makes the host's icon set from the application icon (PNG or SVG):
#   cmake -DSOURCE=... -DOUT=... -DCONVERT=... -DRSVG=... -DICNS_WRITER=... -P make_icons.cmake
file(MAKE_DIRECTORY "${OUT}")
set(master "${OUT}/icon-1024.png")
if(SOURCE MATCHES "\\.svg$")
  execute_process(COMMAND "${RSVG}" -w 1024 -h 1024 "${SOURCE}" -o "${master}"
                  RESULT_VARIABLE rc)
else()
  execute_process(COMMAND "${CONVERT}" "${SOURCE}" -background none -resize 1024x1024 "PNG32:${master}"
                  RESULT_VARIABLE rc)
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "icons: cannot render ${SOURCE}")
endif()

function(scaled size name)
  execute_process(COMMAND "${CONVERT}" "${master}" -background none -resize ${size}x${size}
                          "PNG32:${OUT}/${name}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "icons: cannot make ${name}")
  endif()
endfunction()
scaled(32 32x32.png)
scaled(128 128x128.png)
scaled(256 128x128@2x.png)
scaled(16 16x16.png)
scaled(48 48x48.png)
scaled(64 64x64.png)

execute_process(COMMAND "${CONVERT}" "${OUT}/16x16.png" "${OUT}/32x32.png" "${OUT}/48x48.png"
                        "${OUT}/64x64.png" "${OUT}/128x128.png" "${OUT}/128x128@2x.png"
                        "${OUT}/icon.ico" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "icons: cannot make icon.ico")
endif()
execute_process(COMMAND "${ICNS_WRITER}" "${OUT}/icon.icns" "ic07=${OUT}/128x128.png"
                        "ic08=${OUT}/128x128@2x.png" "ic10=${master}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "icons: cannot make icon.icns")
endif()
file(REMOVE "${OUT}/16x16.png" "${OUT}/48x48.png" "${OUT}/64x64.png")
