/*
 * Reads JPEG 2000 pictures, JP2 files or bare codestreams, as a Qt image handler through
 * libopenjp2 loaded at run time. canRead tells the form from the first bytes. read takes the whole
 * device into memory and vets the header. libopenjp2 then decodes from that buffer through the
 * MemoryStream callbacks, what comes out is checked, and each component is scaled to eight bits
 * into an RGB32 or ARGB32 QImage. The codec, stream and picture are held by unique_ptrs whose
 * deleters call back into the loaded library.
 */
#include "platform/graphics/Jpeg2000ImageHandler.h"

#include "platform/graphics/Jpeg2000Header.h"
#include "platform/graphics/OpenJpegLibrary.h"
#include "platform/runtime/Logging.h"

#include <QIODevice>
#include <QImage>

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace pt {

namespace {

std::optional<OPJ_CODEC_FORMAT> codecOf(const QByteArray& head)
{
    switch (Jpeg2000Header::formOf(head)) {
    case Jpeg2000Header::Form::JP2:
        return OPJ_CODEC_JP2;
    case Jpeg2000Header::Form::Codestream:
        return OPJ_CODEC_J2K;
    case Jpeg2000Header::Form::Unknown:
        break;
    }
    return std::nullopt;
}

// The bytes as a stream libopenjp2 reads from memory.
struct MemoryStream {
    // A reference: the stream lives on decode's stack and never outlives the data it reads.
    const QByteArray& data;
    qsizetype position = 0;

    qsizetype left() const { return data.size() - position; }
};

OPJ_SIZE_T readFrom(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* stream = static_cast<MemoryStream*>(user);
    // At the end, the all-ones size tells libopenjp2 there is no more data.
    if (stream->left() == 0)
        return OPJ_SIZE_T(-1);
    // Copies the smaller of what is asked and what is left: 10 left and 4096 asked copies 10.
    const qsizetype length = qsizetype(std::min<OPJ_SIZE_T>(count, OPJ_SIZE_T(stream->left())));
    std::memcpy(buffer, stream->data.constData() + stream->position, size_t(length));
    stream->position += length;
    return OPJ_SIZE_T(length);
}

OPJ_OFF_T skipIn(OPJ_OFF_T count, void* user)
{
    auto* stream = static_cast<MemoryStream*>(user);
    // The target is clamped into the data, so a skip may fall short: at 95 of 100, a skip of 10
    // moves 5 and returns 5. Only a requested skip that moves nothing fails.
    const qsizetype target = std::clamp<qsizetype>(stream->position + qsizetype(count), 0, stream->data.size());
    const qsizetype skipped = target - stream->position;
    if (skipped == 0 && count != 0)
        return -1;
    stream->position = target;
    return skipped;
}

OPJ_BOOL seekIn(OPJ_OFF_T offset, void* user)
{
    auto* stream = static_cast<MemoryStream*>(user);
    // The end of the data, an offset equal to its size, is a valid position.
    if (offset < 0 || offset > stream->data.size())
        return OPJ_FALSE;
    stream->position = qsizetype(offset);
    return OPJ_TRUE;
}

// Only errors reach the log; warnings and information go to ignore.
void logError(const char* message, void*)
{
    qCDebug(lcPlatform) << "JPEG 2000:" << QByteArray(message).trimmed();
}

void ignore(const char*, void*) {}

// Only made once the library is loaded.
struct CodecDeleter {
    void operator()(opj_codec_t* codec) const { OpenJpegLibrary::shared()->destroyCodec(codec); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* stream) const { OpenJpegLibrary::shared()->streamDestroy(stream); }
};
struct ImageDeleter {
    void operator()(opj_image_t* image) const { OpenJpegLibrary::shared()->imageDestroy(image); }
};
using ImagePointer = std::unique_ptr<opj_image_t, ImageDeleter>;

// Gray, gray and alpha, RGB or RGBA, each component of a precision we can scale to eight bits. Colour spaces that
// need a conversion of their own (YCC, CMYK) are not read.
bool isSupported(const opj_image_t& image)
{
    if (image.numcomps < 1 || image.numcomps > Jpeg2000Header::MaximumComponents || image.x1 <= image.x0
        || image.y1 <= image.y0)
        return false;
    if (image.color_space == OPJ_CLRSPC_SYCC || image.color_space == OPJ_CLRSPC_EYCC
        || image.color_space == OPJ_CLRSPC_CMYK)
        return false;
    // In qint64 so width times height times components cannot overflow: 1000 by 1000 with 3
    // components is 3000000 samples against the cap.
    const qint64 width = image.x1 - image.x0, height = image.y1 - image.y0;
    constexpr qint64 limit = Jpeg2000Header::MaximumSamples;
    if (width > limit || height > limit || width * height * image.numcomps > limit)
        return false;
    for (OPJ_UINT32 index = 0; index < image.numcomps; ++index) {
        const opj_image_comp_t& component = image.comps[index];
        // A precision of 1 to 16 keeps ComponentReader's shifts in range and its maximum, a
        // divisor, at least 1; steps of at least 1 are divisors in at().
        if (component.prec < 1 || component.prec > 16 || component.dx < 1 || component.dy < 1)
            return false;
    }
    return true;
}

// One component's value at a pixel of the picture, scaled to eight bits. A subsampled component covers several
// pixels with one sample.
class ComponentReader {
public:
    // A signed component is shifted up by half its range: 8 signed bits add 128, so -128 to 127
    // becomes 0 to 255.
    ComponentReader(const opj_image_t& image, const opj_image_comp_t& component)
        : component_(component), x0_(image.x0), y0_(image.y0),
          offset_(component.sgnd ? qint64(1) << (component.prec - 1) : 0),
          maximum_((qint64(1) << component.prec) - 1)
    {
    }

    int at(qint64 x, qint64 y) const
    {
        // From picture pixel to sample: the absolute position divided by the component's step,
        // less the component's own origin, clamped to its grid. With step 2 and both origins 0,
        // pixel 5 reads sample 2.
        const qint64 column = std::clamp<qint64>((x0_ + x) / component_.dx - component_.x0, 0, component_.w - 1);
        const qint64 row = std::clamp<qint64>((y0_ + y) / component_.dy - component_.y0, 0, component_.h - 1);
        const qint64 value = std::clamp<qint64>(component_.data[row * component_.w + column] + offset_, 0, maximum_);
        // Rounded scaling to 0–255: at 12 bits, 2048 gives (2048·255 + 2047) / 4095 = 128.
        return int((value * 255 + maximum_ / 2) / maximum_);
    }

private:
    const opj_image_comp_t& component_;
    qint64 x0_, y0_, offset_, maximum_;
};

bool hasAllSamples(const opj_image_t& image)
{
    for (OPJ_UINT32 index = 0; index < image.numcomps; ++index) {
        const opj_image_comp_t& component = image.comps[index];
        // Checked after decoding because at() indexes data and clamps to w - 1 and h - 1, which
        // need samples and a non-empty grid.
        if (!component.data || component.w == 0 || component.h == 0)
            return false;
    }
    return true;
}

QImage::Format formatOf(const opj_image_t& image)
{
    // Two or four components carry alpha in the last one.
    return image.numcomps == 2 || image.numcomps == 4 ? QImage::Format_ARGB32 : QImage::Format_RGB32;
}

void copyPixels(const opj_image_t& image, QImage& target)
{
    std::vector<ComponentReader> components;
    for (OPJ_UINT32 index = 0; index < image.numcomps; ++index)
        components.emplace_back(image, image.comps[index]);
    // One or two components are gray, the first copied to all three colours; with alpha the last
    // component supplies it, otherwise the pixel is opaque.
    const bool gray = image.numcomps <= 2;
    const bool alpha = image.numcomps == 2 || image.numcomps == 4;
    for (int y = 0; y < target.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = 0; x < target.width(); ++x) {
            const int red = components[0].at(x, y);
            const int green = gray ? red : components[1].at(x, y);
            const int blue = gray ? red : components[2].at(x, y);
            line[x] = qRgba(red, green, blue, alpha ? components.back().at(x, y) : 255);
        }
    }
}

// The decoded picture, or none when the data is not a whole JPEG 2000 picture we may read.
ImagePointer decode(const OpenJpegLibrary& opj, const QByteArray& data, OPJ_CODEC_FORMAT format)
{
    const std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj.createDecompress(format));
    const std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj.streamCreate(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
    if (!codec || !stream)
        return {};
    MemoryStream memory{data};
    opj.streamSetUserData(stream.get(), &memory, nullptr);
    // The length lets libopenjp2 know where the data ends before it reads.
    opj.streamSetUserDataLength(stream.get(), OPJ_UINT64(data.size()));
    opj.streamSetReadFunction(stream.get(), readFrom);
    opj.streamSetSkipFunction(stream.get(), skipIn);
    opj.streamSetSeekFunction(stream.get(), seekIn);
    opj.setErrorHandler(codec.get(), logError, nullptr);
    opj.setWarningHandler(codec.get(), ignore, nullptr);
    opj.setInfoHandler(codec.get(), ignore, nullptr);

    opj_dparameters_t parameters;
    opj.setDefaultDecoderParameters(&parameters);
    // Strict: a truncated stream fails instead of decoding to a partial picture.
    if (!opj.setupDecoder(codec.get(), &parameters) || !opj.decoderSetStrictMode(codec.get(), OPJ_TRUE))
        return {};
    opj_image_t* header = nullptr;
    // The header is read, and the picture checked, before decode allocates for every sample.
    if (!opj.readHeader(stream.get(), codec.get(), &header))
        return {};
    // Owned from here, so every later return frees it.
    ImagePointer image(header);
    // What the decoder made of the header: colour spaces and precisions we can convert.
    if (!isSupported(*image))
        return {};
    if (!opj.decode(codec.get(), stream.get(), image.get()) || !opj.endDecompress(codec.get(), stream.get()))
        return {};
    if (!isSupported(*image) || !hasAllSamples(*image))
        return {};
    return image;
}

} // namespace

bool Jpeg2000ImageHandler::canRead() const
{
    if (!canRead(device()))
        return false;
    // peek leaves the bytes in the device for read; anything that is not JP2 is named j2k.
    setFormat(codecOf(device()->peek(Jpeg2000Header::FormBytes)) == OPJ_CODEC_JP2 ? "jp2" : "j2k");
    return true;
}

bool Jpeg2000ImageHandler::canRead(QIODevice* device)
{
    return device && codecOf(device->peek(Jpeg2000Header::FormBytes)).has_value();
}

bool Jpeg2000ImageHandler::read(QImage* image)
{
    if (!device())
        return false;
    // One byte past the limit, so a larger device shows as too large rather than being cut short.
    const QByteArray data = device()->read(MaximumBytes + 1);
    const std::optional<OPJ_CODEC_FORMAT> format = codecOf(data);
    // The header's counts are checked before libopenjp2 allocates for them.
    if (!format || data.size() > MaximumBytes || !Jpeg2000Header(data).isAcceptable())
        return false;
    const OpenJpegLibrary* opj = OpenJpegLibrary::shared();
    if (!opj)
        return false;
    const ImagePointer decoded = decode(*opj, data, *format);
    if (!decoded)
        return false;
    QImage target;
    const QSize size(int(decoded->x1 - decoded->x0), int(decoded->y1 - decoded->y0));
    // Qt's own allocation limit applies as well, as it does to every other format.
    if (!allocateImage(size, formatOf(*decoded), &target))
        return false;
    copyPixels(*decoded, target);
    *image = std::move(target);
    return true;
}

} // namespace pt
