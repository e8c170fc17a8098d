# The kit's seven Barlow faces, embedded as named resources (list order as given here).
get_filename_component(SOLK_FONT_DIR ${CMAKE_CURRENT_LIST_DIR}/../resources/fonts ABSOLUTE)
juce_add_binary_data(SolkFontData
    HEADER_NAME SolkFontData.h
    NAMESPACE SolkFontData
    SOURCES
        ${SOLK_FONT_DIR}/Barlow-Bold.ttf
        ${SOLK_FONT_DIR}/Barlow-Regular.ttf
        ${SOLK_FONT_DIR}/Barlow-SemiBold.ttf
        ${SOLK_FONT_DIR}/BarlowCondensed-Black.ttf
        ${SOLK_FONT_DIR}/BarlowCondensed-Bold.ttf
        ${SOLK_FONT_DIR}/BarlowCondensed-Regular.ttf
        ${SOLK_FONT_DIR}/BarlowCondensed-SemiBold.ttf)
set_target_properties(SolkFontData PROPERTIES POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden)
