# zandrel_catalog(target layer name): compiles po/<layer>/ja.po and en.po into `target` as the
# Catalog `name` (cmake/po_to_cpp.cmake, run at build time on every preset).
function(zandrel_catalog target layer name)
  set(po_dir ${PROJECT_SOURCE_DIR}/po/${layer})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${layer}_catalog.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DNAME=${name} -DJA=${po_dir}/ja.po -DEN=${po_dir}/en.po
            -DOUT=${out} -P ${PROJECT_SOURCE_DIR}/cmake/po_to_cpp.cmake
    DEPENDS ${po_dir}/ja.po ${po_dir}/en.po ${PROJECT_SOURCE_DIR}/cmake/po_to_cpp.cmake
    COMMENT "Compiling the ${layer} catalog")
  target_sources(${target} PRIVATE ${out})
endfunction()
