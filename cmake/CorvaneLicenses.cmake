# Collects the licence text of every library the application ships into the asset set, so the
# "Open-source licenses" page can show them. Each entry: display name, then the licence file.
function(corvane_collect_licenses output_dir)
  set(entries
    "Qt 6|/usr/share/doc/libqt6core6/copyright"
    "QCoro|/usr/share/doc/qcoro-qt6-dev/copyright"
    "QtKeychain|/usr/share/doc/libqt6keychain1/copyright"
    "SQLCipher|/usr/share/doc/libsqlcipher1/copyright"
    "OpenSSL|/usr/share/doc/libssl3/copyright"
    "Argon2|/usr/share/doc/libargon2-1/copyright"
    "libzip|/usr/share/doc/libzip4/copyright"
    "zlib|/usr/share/doc/zlib1g/copyright"
    "MD4C|/usr/share/doc/libmd4c0/copyright"
    "JSON for Modern C++|/usr/share/doc/nlohmann-json3-dev/copyright"
    "ONNX Runtime|${CORVANE_ONNXRUNTIME_DIR}/LICENSE"
    "DejaVu fonts|/usr/share/doc/fonts-dejavu-core/copyright")
  file(MAKE_DIRECTORY "${output_dir}")
  set(index "")
  foreach(entry IN LISTS entries)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 source)
    if(NOT EXISTS "${source}")
      message(WARNING "No licence text for ${name} at ${source}")
      continue()
    endif()
    string(MAKE_C_IDENTIFIER "${name}" file_name)
    configure_file("${source}" "${output_dir}/${file_name}.txt" COPYONLY)
    string(APPEND index "${name}\t${file_name}.txt\n")
  endforeach()
  file(WRITE "${output_dir}/index.tsv" "${index}")
endfunction()
