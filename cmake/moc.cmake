# Qt's meta-object code, made by moc without the target's include paths. Our classes
# need none of the macros of the headers they include, and moc following every Qt
# header from them took about two seconds a file where this takes a few milliseconds.
# (Qt's own AUTOMOC always passes the include paths; it is switched off.)

# kutuphane_moc(TARGET FILES...): the files of TARGET that declare meta-object classes.
# A header's code is compiled in one file per target; a source file (a test declaring
# its class in the .cpp) includes its NAME.moc itself. Files without such a class are
# left out, so that a target may pass all its headers; a header that gets its first
# Q_OBJECT makes the build configure itself again.
function(kutuphane_moc target)
  set(dizin ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc)
  set(basliklar)
  foreach(dosya ${ARGN})
    get_filename_component(yol ${dosya} ABSOLUTE)
    if(NOT EXISTS ${yol})
      continue()
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${yol})
    file(STRINGS ${yol} isaret REGEX "^[ \t]*(Q_OBJECT|Q_GADGET|Q_NAMESPACE)" LIMIT_COUNT 1)
    if(NOT isaret)
      continue()
    endif()
    get_filename_component(ad ${yol} NAME_WE)
    get_filename_component(uzanti ${yol} LAST_EXT)
    if(uzanti STREQUAL ".cpp")
      set(cikti ${dizin}/${ad}.moc)
      set_property(SOURCE ${yol} APPEND PROPERTY OBJECT_DEPENDS ${cikti})
    else()
      set(cikti ${dizin}/moc_${ad}.cpp)
      list(APPEND basliklar ${cikti})
    endif()
    add_custom_command(OUTPUT ${cikti}
      COMMAND Qt6::moc ${yol} -o ${cikti}
      DEPENDS ${yol} Qt6::moc
      COMMENT "moc ${ad}${uzanti}"
      VERBATIM)
    target_sources(${target} PRIVATE ${cikti})
    # Not compiled on its own: included by the file it belongs to, or by the one below.
    set_source_files_properties(${cikti} PROPERTIES HEADER_FILE_ONLY ON)
  endforeach()
  if(basliklar)
    set(icerik "// Made by the build: every header's meta-object code of ${target}.\n")
    foreach(b ${basliklar})
      string(APPEND icerik "#include \"${b}\"\n")
    endforeach()
    file(CONFIGURE OUTPUT ${dizin}/moc_hepsi.cpp CONTENT "${icerik}")
    target_sources(${target} PRIVATE ${dizin}/moc_hepsi.cpp)
    set_property(SOURCE ${dizin}/moc_hepsi.cpp APPEND PROPERTY OBJECT_DEPENDS ${basliklar})
  endif()
  target_include_directories(${target} PRIVATE ${dizin})
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()
