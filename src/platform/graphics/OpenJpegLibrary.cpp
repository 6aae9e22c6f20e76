/*
 * Loads libopenjp2 at most once and resolves every entry point the decoder uses into the object's
 * function pointers. Either all resolve and the object is kept for the life of the program, or the
 * result is null. Callers check for null each time they read a picture.
 */
#include "platform/graphics/OpenJpegLibrary.h"

#include "platform/runtime/SharedLibrary.h"

#include <memory>

namespace pt {

const OpenJpegLibrary* OpenJpegLibrary::shared()
{
    // A function-local static is initialized once even when several threads call at once, and its
    // result, null included, is kept, so a failed load is not retried.
    static const std::unique_ptr<OpenJpegLibrary> loaded = []() -> std::unique_ptr<OpenJpegLibrary> {
        const SharedLibrary library(PICTERN_OPENJP2_SONAME, "JPEG 2000 pictures cannot be read");
        if (!library.isOpen())
            return nullptr;
        // new rather than std::make_unique, because the constructor is private.
        std::unique_ptr<OpenJpegLibrary> made(new OpenJpegLibrary);
        // && stops at the first name that does not resolve, and a partly filled object is then
        // dropped.
        const bool complete =
            library.resolve("opj_create_decompress", made->createDecompress) &&
            library.resolve("opj_destroy_codec", made->destroyCodec) &&
            library.resolve("opj_stream_create", made->streamCreate) &&
            library.resolve("opj_stream_destroy", made->streamDestroy) &&
            library.resolve("opj_stream_set_user_data", made->streamSetUserData) &&
            library.resolve("opj_stream_set_user_data_length", made->streamSetUserDataLength) &&
            library.resolve("opj_stream_set_read_function", made->streamSetReadFunction) &&
            library.resolve("opj_stream_set_skip_function", made->streamSetSkipFunction) &&
            library.resolve("opj_stream_set_seek_function", made->streamSetSeekFunction) &&
            library.resolve("opj_set_error_handler", made->setErrorHandler) &&
            library.resolve("opj_set_warning_handler", made->setWarningHandler) &&
            library.resolve("opj_set_info_handler", made->setInfoHandler) &&
            library.resolve("opj_set_default_decoder_parameters", made->setDefaultDecoderParameters) &&
            library.resolve("opj_setup_decoder", made->setupDecoder) &&
            library.resolve("opj_decoder_set_strict_mode", made->decoderSetStrictMode) &&
            library.resolve("opj_read_header", made->readHeader) &&
            library.resolve("opj_decode", made->decode) &&
            library.resolve("opj_end_decompress", made->endDecompress) &&
            library.resolve("opj_image_destroy", made->imageDestroy);
        return complete ? std::move(made) : nullptr;
    }();
    return loaded.get();
}

} // namespace pt
