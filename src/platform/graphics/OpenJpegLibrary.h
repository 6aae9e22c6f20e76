#pragma once

#include <openjpeg.h>

namespace pt {

// The calls of libopenjp2 that decode a picture, loaded the first time a JPEG 2000 picture is read: only ICNS
// files hold such pictures, and a window without them never needs the library.
class OpenJpegLibrary {
public:
    // The loaded library, or null (logged once) where it cannot be loaded; thread-safe.
    static const OpenJpegLibrary* shared();

    decltype(&opj_create_decompress) createDecompress = nullptr;
    decltype(&opj_destroy_codec) destroyCodec = nullptr;
    decltype(&opj_stream_create) streamCreate = nullptr;
    decltype(&opj_stream_destroy) streamDestroy = nullptr;
    decltype(&opj_stream_set_user_data) streamSetUserData = nullptr;
    decltype(&opj_stream_set_user_data_length) streamSetUserDataLength = nullptr;
    decltype(&opj_stream_set_read_function) streamSetReadFunction = nullptr;
    decltype(&opj_stream_set_skip_function) streamSetSkipFunction = nullptr;
    decltype(&opj_stream_set_seek_function) streamSetSeekFunction = nullptr;
    decltype(&opj_set_error_handler) setErrorHandler = nullptr;
    decltype(&opj_set_warning_handler) setWarningHandler = nullptr;
    decltype(&opj_set_info_handler) setInfoHandler = nullptr;
    decltype(&opj_set_default_decoder_parameters) setDefaultDecoderParameters = nullptr;
    decltype(&opj_setup_decoder) setupDecoder = nullptr;
    decltype(&opj_decoder_set_strict_mode) decoderSetStrictMode = nullptr;
    decltype(&opj_read_header) readHeader = nullptr;
    decltype(&opj_decode) decode = nullptr;
    decltype(&opj_end_decompress) endDecompress = nullptr;
    decltype(&opj_image_destroy) imageDestroy = nullptr;

private:
    OpenJpegLibrary() = default;
};

} // namespace pt
