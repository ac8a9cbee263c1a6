# XML documents, data-definition objects, the XML writer, data checksums and property buckets:
# the pugxml kit, Crypto++ (SHA-256 compression, Base64) and Boost (Iostreams, string trimming).
pkg_check_modules(BX_CRYPTOPP REQUIRED IMPORTED_TARGET libcrypto++)
find_package(Boost REQUIRED)   # Iostreams and string algorithms, header-only uses
bx_foundation_link(PUBLIC platform_pugxml PkgConfig::BX_CRYPTOPP Boost::headers)
