# The VST3 module (target SOLK_VST3, made by the framework's juce_add_plugin): only its three entry points
# leave it. A C++ library symbol left exported (a weak template instance, a GNU "unique" static) would bind
# the host's other modules to this one and keep it loaded after the host lets it go.
target_link_options(SOLK_VST3 PRIVATE
    -Wl,--version-script=${CMAKE_CURRENT_LIST_DIR}/exports.map
    -Wl,--no-undefined)
set_property(TARGET SOLK_VST3 APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/exports.map)
