# Makes the tests' sandboxes anew: ROOT/FOLDER/{home,config,data,cache,runtime,tmp} for each
# of the comma-separated FOLDERS, empty, the runtime folder private as the system makes it.
file(REMOVE_RECURSE "${ROOT}")
string(REPLACE "," ";" folders "${FOLDERS}")
foreach(folder ${folders})
  foreach(part home config data cache tmp)
    file(MAKE_DIRECTORY "${ROOT}/${folder}/${part}")
  endforeach()
  file(MAKE_DIRECTORY "${ROOT}/${folder}/runtime")
  file(CHMOD "${ROOT}/${folder}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endforeach()
