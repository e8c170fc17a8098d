# The editor's pictures and layout description (resources/assets, made by scripts/make-assets.sh), embedded
# as named resources in the order the asset store indexes them.
get_filename_component(SOLK_ASSET_DIR ${CMAKE_CURRENT_LIST_DIR}/../resources/assets ABSOLUTE)
set(SOLK_ASSET_FILES ${SOLK_ASSET_DIR}/orbel-horizontal-reversed.svg)
foreach(logo monogram wordmark_glass wordmark_toolbar)
    foreach(scale 1 2 3)
        list(APPEND SOLK_ASSET_FILES ${SOLK_ASSET_DIR}/${logo}@${scale}x.png)
    endforeach()
endforeach()
foreach(strip input mix needle output punch ratio release)
    foreach(scale 1 2 3)
        list(APPEND SOLK_ASSET_FILES ${SOLK_ASSET_DIR}/${strip}@${scale}x.vkf)
    endforeach()
endforeach()
list(APPEND SOLK_ASSET_FILES ${SOLK_ASSET_DIR}/layout.json)
foreach(scale 1 2 3)
    list(APPEND SOLK_ASSET_FILES ${SOLK_ASSET_DIR}/panel@${scale}x.jpg)
endforeach()
foreach(crop clip k_autogain k_clean k_delta k_gr k_h2 k_h3 k_in k_out k_schpf r_10 r_2 r_4 r_8 r_slam)
    foreach(state off on)
        foreach(scale 1 2 3)
            list(APPEND SOLK_ASSET_FILES ${SOLK_ASSET_DIR}/${crop}_${state}@${scale}x.png)
        endforeach()
    endforeach()
endforeach()

juce_add_binary_data(SolkAssetData
    HEADER_NAME SolkAssetData.h
    NAMESPACE SolkAssetData
    SOURCES ${SOLK_ASSET_FILES})
set_target_properties(SolkAssetData PROPERTIES POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden)
