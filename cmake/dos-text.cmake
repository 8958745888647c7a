# parkdisk_dos_text(SOURCE DESTINATION): writes the text file SOURCE (LF or
# CR LF line ends) to DESTINATION with DOS line ends, CR LF. The texts are
# plain ASCII, so they read the same in code page 437. Usable at
# configuration time and in script mode (cmake -P).
function(parkdisk_dos_text source destination)
  file(READ ${source} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${destination} "${text}")
endfunction()
