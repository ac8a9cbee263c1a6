# XML documents, data-definition objects, the XML writer, checksums, the file hash map,
# property buckets and the small XML parser; the same tests run against both builds.
set(BX_FOUNDATION_XML_TEST_SOURCES
  DataDefStandIn.cpp DataDefTest.cpp XmlWriterTest.cpp DataChecksumTest.cpp FileHashMapTest.cpp
  PropertyBucketTest.cpp XMLNodeTest.cpp)
bx_add_test(NAME test_foundation_xml SOURCES ${BX_FOUNDATION_XML_TEST_SOURCES}
  LIBS engine_foundation LABELS unit threads)
bx_add_test(NAME test_foundation_xml_w SOURCES ${BX_FOUNDATION_XML_TEST_SOURCES}
  LIBS engine_foundation_w LABELS unit threads)

bx_add_fuzz(NAME fuzz_xml_document SOURCES FuzzXmlDocument.cpp LIBS engine_foundation
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/xml_document)
bx_add_fuzz(NAME fuzz_property_bucket SOURCES FuzzPropertyBucket.cpp LIBS engine_foundation
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/property_bucket)
bx_add_fuzz(NAME fuzz_data_def_loader SOURCES FuzzDataDefLoader.cpp DataDefStandIn.cpp LIBS engine_foundation
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/data_def_loader)
