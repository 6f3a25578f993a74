#include "launcher_quick_window.hpp"

#include <QEvent>
#include <QImage>
#include <QPlatformSurfaceEvent>
#include <QQuickRenderControl>
#include <QQuickRenderTarget>
#include <private/qpaintengine_raster_p.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "frame_check.hpp"
#include "korvo/support/log.hpp"
#include "native_window.hpp"

namespace korvo::launcher {

namespace {

bool software_presenter = false;
// The render control of the window under construction, made before its QQuickWindow base.
thread_local QQuickRenderControl* constructing_control = nullptr;

QQuickRenderControl* new_render_control() {
  constructing_control = software_presenter ? new QQuickRenderControl : nullptr;
  return constructing_control;
}

// Qt's raster engine, noting the clip regions the software renderer replaces before painting
// each node: those are its dirty region, so their union is what changed on the device.
//
// The renderer clips every node to its dirty region, and a node it finds changed but wholly
// clipped away (scrolled out of its view) gets an empty one. Qt Quick's shapes take an empty clip
// region for none and paint their whole path wherever it lies: into the buffer, outside what is
// reported as changed, where no full repaint has it (a card scrolled under the hint bar). A
// drawing made without a clip is therefore dropped: nothing a node may show lies outside its
// clip.
class DamageTrackingEngine : public QRasterPaintEngine {
 public:
  using QRasterPaintEngine::QRasterPaintEngine;

  void clip(const QRegion& region, Qt::ClipOperation op) override {
    if (op == Qt::ReplaceClip) note(device().map(region).boundingRect());
    QRasterPaintEngine::clip(region, op);
  }
  void clip(const QRect& rect, Qt::ClipOperation op) override {
    if (op == Qt::ReplaceClip) note(device().mapRect(rect));
    QRasterPaintEngine::clip(rect, op);
  }
  void clip(const QVectorPath& path, Qt::ClipOperation op) override {
    if (op == Qt::ReplaceClip) note(device().mapRect(path.controlPointRect()).toAlignedRect());
    QRasterPaintEngine::clip(path, op);
  }

  // Every way of drawing of Qt's raster engine and of the extended engine it builds on.
  void draw(const QVectorPath& path) override {
    if (clipped()) QRasterPaintEngine::draw(path);
  }
  void fill(const QVectorPath& path, const QBrush& brush) override {
    if (clipped()) QRasterPaintEngine::fill(path, brush);
  }
  void stroke(const QVectorPath& path, const QPen& pen) override {
    if (clipped()) QRasterPaintEngine::stroke(path, pen);
  }
  void fillRect(const QRectF& rect, const QBrush& brush) override {
    if (clipped()) QRasterPaintEngine::fillRect(rect, brush);
  }
  void fillRect(const QRectF& rect, const QColor& color) override {
    if (clipped()) QRasterPaintEngine::fillRect(rect, color);
  }
  void drawRoundedRect(const QRectF& rect, qreal x_radius, qreal y_radius, Qt::SizeMode mode) override {
    if (clipped()) QRasterPaintEngine::drawRoundedRect(rect, x_radius, y_radius, mode);
  }
  void drawRects(const QRect* rects, int count) override {
    if (clipped()) QRasterPaintEngine::drawRects(rects, count);
  }
  void drawRects(const QRectF* rects, int count) override {
    if (clipped()) QRasterPaintEngine::drawRects(rects, count);
  }
  void drawLines(const QLine* lines, int count) override {
    if (clipped()) QRasterPaintEngine::drawLines(lines, count);
  }
  void drawLines(const QLineF* lines, int count) override {
    if (clipped()) QRasterPaintEngine::drawLines(lines, count);
  }
  void drawEllipse(const QRectF& rect) override {
    if (clipped()) QRasterPaintEngine::drawEllipse(rect);
  }
  void drawEllipse(const QRect& rect) override {
    if (clipped()) QRasterPaintEngine::drawEllipse(rect);
  }
  void drawPath(const QPainterPath& path) override {
    if (clipped()) QRasterPaintEngine::drawPath(path);
  }
  void drawPoints(const QPointF* points, int count) override {
    if (clipped()) QRasterPaintEngine::drawPoints(points, count);
  }
  void drawPoints(const QPoint* points, int count) override {
    if (clipped()) QRasterPaintEngine::drawPoints(points, count);
  }
  void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
    if (clipped()) QRasterPaintEngine::drawPolygon(points, count, mode);
  }
  void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override {
    if (clipped()) QRasterPaintEngine::drawPolygon(points, count, mode);
  }
  void drawPixmap(const QPointF& at, const QPixmap& pixmap) override {
    if (clipped()) QRasterPaintEngine::drawPixmap(at, pixmap);
  }
  void drawPixmap(const QRectF& rect, const QPixmap& pixmap, const QRectF& source) override {
    if (clipped()) QRasterPaintEngine::drawPixmap(rect, pixmap, source);
  }
  void drawImage(const QPointF& at, const QImage& image) override {
    if (clipped()) QRasterPaintEngine::drawImage(at, image);
  }
  void drawImage(const QRectF& rect, const QImage& image, const QRectF& source,
                 Qt::ImageConversionFlags flags) override {
    if (clipped()) QRasterPaintEngine::drawImage(rect, image, source, flags);
  }
  void drawTiledPixmap(const QRectF& rect, const QPixmap& pixmap, const QPointF& offset) override {
    if (clipped()) QRasterPaintEngine::drawTiledPixmap(rect, pixmap, offset);
  }
  void drawPixmapFragments(const QPainter::PixmapFragment* fragments, int count, const QPixmap& pixmap,
                           QPainter::PixmapFragmentHints hints) override {
    if (clipped()) QRasterPaintEngine::drawPixmapFragments(fragments, count, pixmap, hints);
  }
  void drawTextItem(const QPointF& at, const QTextItem& item) override {
    if (clipped()) QRasterPaintEngine::drawTextItem(at, item);
  }
  void drawStaticTextItem(QStaticTextItem* item) override {
    if (clipped()) QRasterPaintEngine::drawStaticTextItem(item);
  }

  QRect damage;

 private:
  // Logical to device coordinates, as the painter holds them (world and pixel-ratio scaling).
  const QTransform& device() { return painter()->deviceTransform(); }
  bool clipped() const { return painter()->hasClipping(); }
  void note(const QRect& rect) { damage |= rect; }
};

// A QImage over the presenter's buffer that paints through the tracking engine.
class TrackedImage : public QImage {
 public:
  TrackedImage(std::span<std::uint32_t> pixels, QSize size)
      : QImage(reinterpret_cast<uchar*>(pixels.data()), size.width(), size.height(), qsizetype(size.width()) * 4,
               QImage::Format_RGB32) {}
  ~TrackedImage() override = default;

  QPaintEngine* paintEngine() const override {
    if (!engine_) engine_ = std::make_unique<DamageTrackingEngine>(const_cast<TrackedImage*>(this));
    return engine_.get();
  }
  QRect damage() const { return engine_ ? engine_->damage : QRect(); }

 private:
  mutable std::unique_ptr<DamageTrackingEngine> engine_;
};

std::uintptr_t identity(const rasterpane::WindowHandle& handle) {
  if (const auto* wayland = std::get_if<rasterpane::WaylandWindowHandle>(&handle))
    return reinterpret_cast<std::uintptr_t>(wayland->surface);
  if (const auto* xcb = std::get_if<rasterpane::XcbWindowHandle>(&handle)) return xcb->window;
  return 0;
}

}  // namespace

void use_software_presenter(bool enabled) {
  software_presenter = enabled;
  if (enabled && native_platform_name().starts_with("wayland"))
    setenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1", 0);
}

bool software_presenter_in_use() { return software_presenter; }

void forget_last_frame(QQuickRenderControl& control, QQuickWindow& window) {
  // A target of another size makes the renderer repaint all of the next one.
  std::uint32_t scratch = 0;
  render_scene_into(control, window, {&scratch, 1}, QSize(1, 1), 1);
}

QRect render_scene_into(QQuickRenderControl& control, QQuickWindow& window, std::span<std::uint32_t> pixels,
                        QSize size, qreal device_pixel_ratio) {
  QRect damage;
  {
    TrackedImage image(pixels, size);
    image.setDevicePixelRatio(device_pixel_ratio);
    QQuickRenderTarget target = QQuickRenderTarget::fromPaintDevice(&image);
    target.setDevicePixelRatio(device_pixel_ratio);
    window.setRenderTarget(target);
    control.polishItems();
    control.beginFrame();
    control.sync();
    control.render();
    control.endFrame();
    window.setRenderTarget(QQuickRenderTarget());
    damage = image.damage();
  }
  return damage & QRect(QPoint(0, 0), size);
}

LauncherQuickWindow::LauncherQuickWindow()
    : QQuickWindow(new_render_control()), control_(std::exchange(constructing_control, nullptr)) {
  // Queued: the render thread swaps Qt's own frames, and the parts made then wait for the frame.
  connect(
      this, &QQuickWindow::frameSwapped, this,
      [this] {
        first_frame_shown_ = true;
        emit first_frame_shown_changed();
      },
      static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
  if (!control_) return;
  frame_check_ = FrameCheck::from_environment();
  // A window of its own kind for the window system, drawn only by the presenter.
  setSurfaceType(QSurface::RasterSurface);
  connect(control_.get(), &QQuickRenderControl::renderRequested, this, [this] { requestUpdate(); });
  connect(control_.get(), &QQuickRenderControl::sceneChanged, this, [this] { requestUpdate(); });
}

void LauncherQuickWindow::stack_before(QQuickItem* item, QQuickItem* sibling) {
  if (item != nullptr && sibling != nullptr) item->stackBefore(sibling);
}

LauncherQuickWindow::~LauncherQuickWindow() {
  // The render control goes before its window; the presenter's surface before Qt's window.
  surface_.reset();
  control_.reset();
}

bool LauncherQuickWindow::event(QEvent* event) {
  if (control_) {
    switch (event->type()) {
      case QEvent::UpdateRequest:
        render_frame();
        return true;
      case QEvent::Hide:
        // Qt has let go of the window's wl_surface by now; the next show brings a new one.
        surface_.reset();
        surface_exposed_ = false;
        break;
      case QEvent::PlatformSurface:
        if (static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
            QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
          surface_.reset();
          surface_exposed_ = false;
        }
        break;
      default:
        break;
    }
  }
  return QQuickWindow::event(event);
}

void LauncherQuickWindow::exposeEvent(QExposeEvent* event) {
  if (!control_) return QQuickWindow::exposeEvent(event);
  surface_exposed_ = isExposed();
  if (!surface_exposed_) return;
  present_all_ = true;
  render_frame();
}

void LauncherQuickWindow::resizeEvent(QResizeEvent* event) {
  // The base sizes the content item, so the scene is laid out anew for the fitted window.
  QQuickWindow::resizeEvent(event);
  if (control_) requestUpdate();
}

void LauncherQuickWindow::report(std::string text) {
  if (text == last_report_) return;
  log::line(text);
  last_report_ = std::move(text);
}

bool LauncherQuickWindow::ensure_surface() {
  if (context_failed_) return false;
  if (!context_) {
    auto display = native_display_handle();
    auto context = display ? rasterpane::create_context(*display)
                           : rasterpane::Result<rasterpane::Context>(std::unexpected(rasterpane::SurfaceError{
                                 .kind = rasterpane::SurfaceError::Kind::HandleError, .handle = display.error().text}));
    if (!context) {
      // Not retried: the display stays what it is.
      context_failed_ = true;
      report("Error creating rasterpane context: " + context.error().text());
      return false;
    }
    context_.emplace(std::move(*context));
  }
  auto window = native_window_handle(*this);
  if (!window) {
    report("Error creating rasterpane surface: " + window.error().text);
    return false;
  }
  if (surface_ && surface_for_ == identity(*window)) return true;
  surface_.reset();
  auto surface = rasterpane::create_surface(*context_, *window);
  if (!surface) {
    report("Error creating rasterpane surface: " + surface.error().text());
    return false;
  }
  surface_.emplace(std::move(*surface));
  surface_for_ = identity(*window);
  if (frame_check_) frame_check_->surface_changed();
  return true;
}

void LauncherQuickWindow::render_frame() {
  if (!surface_exposed_ || !ensure_surface()) return;
  const qreal ratio = devicePixelRatio();
  const QSize size = this->size() * ratio;
  // A window without area is not drawn at all.
  if (size.isEmpty()) return;
  if (auto resized = surface_->resize(std::uint32_t(size.width()), std::uint32_t(size.height())); !resized)
    return report("Error resizing rasterpane surface: " + resized.error().text());
  auto buffer = surface_->buffer_mut();
  if (!buffer) return report("Error retrieving rasterpane rendering buffer: " + buffer.error().text());
  const QSize buffer_size(buffer->width(), buffer->height());
  if (buffer->age() == 0) {
    // The renderer builds on the last frame: give it one, or make it paint everything.
    const auto front = surface_->front_pixels();
    if (front.size() == buffer->pixels().size()) {
      std::ranges::copy(front, buffer->pixels().begin());
    } else if (buffer_size == last_size_ && ratio == last_ratio_) {
      forget_last_frame(*control_, *this);
    }
  }
  const QRect damage = render_scene_into(*control_, *this, buffer->pixels(), buffer_size, ratio);
  last_size_ = buffer_size;
  last_ratio_ = ratio;
  // After an expose the window system may show nothing of the window (an X server keeps nothing
  // of a window it unmapped or uncovered): the whole buffer goes, changed or not.
  const QRect presented = present_all_ ? QRect(QPoint(0, 0), buffer_size) : damage;
  if (presented.isEmpty()) return;
  if (frame_check_) frame_check_->check(*control_, *this, buffer->pixels(), buffer_size, ratio, presented);
  const rasterpane::DamageRect rect{std::uint32_t(presented.x()), std::uint32_t(presented.y()),
                                    std::uint32_t(presented.width()), std::uint32_t(presented.height())};
  if (auto shown = std::move(*buffer).present_with_damage({&rect, 1}); !shown)
    return report("Error presenting rasterpane buffer: " + shown.error().text());
  present_all_ = false;
  emit frameSwapped();
}

}  // namespace korvo::launcher
