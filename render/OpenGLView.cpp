#include "render/OpenGLView.h"

#include <EGL/egl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Log.h"
#include "render/GlTextures.h"
#include "render/LandscapeTextureImage.h"
#include "render/NoiseTexture.h"
#include "render/ShaderText.h"
#include "settings/DeviceProfile.h"

namespace render {

namespace {

void identity(float* m) {
  std::memset(m, 0, 16 * sizeof(float));
  m[0] = m[5] = m[10] = m[15] = 1;
}

// Colour texture of `width` × `height` with linear filtering and clamp to edge.
GLuint makeTargetTexture(GLint internalFormat, GLenum format, GLenum type, int width, int height) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, type, nullptr);
  setLinearClamp();
  return texture;
}

void checkComplete(const char* what) {
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) platform::warn("failed to make complete %s object %x", what, status);
}

GLuint makeBuffer(GLenum target, const void* data, size_t bytes, GLenum usage) {
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(target, buffer);
  glBufferData(target, static_cast<GLsizeiptr>(bytes), data, usage);
  return buffer;
}

// The index buffer of a level list: 16-bit indices where the block's vertices allow it (half the
// memory and the driver's index reading), else 32-bit. `type` says which.
GLuint makeLevelIndexBuffer(const std::vector<uint32_t>& indices, int vertexCount, GLenum& type) {
  if (vertexCount > 65536) {
    type = GL_UNSIGNED_INT;
    return makeBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.data(), sizeof(uint32_t) * indices.size(), GL_STATIC_DRAW);
  }
  type = GL_UNSIGNED_SHORT;
  const std::vector<uint16_t> shortIndices(indices.begin(), indices.end());
  return makeBuffer(GL_ELEMENT_ARRAY_BUFFER, shortIndices.data(), sizeof(uint16_t) * shortIndices.size(),
                    GL_STATIC_DRAW);
}

// Whether the current context draws on the processor (llvmpipe and its kind).
bool softwareRenderer() {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return name &&
         settings::DeviceCapabilities::rendererFromName(name) == settings::DeviceCapabilities::Renderer::Software;
}

// The internal format of the terrain's colour images. A software renderer samples 8-bit channels as
// they are, but converts every 5- and 6-bit texel it reads: on llvmpipe that costs about 2 ms of a
// 1280 × 720 frame, for twice the memory (4 bytes a texel instead of 2). A GPU reads the 16-bit
// texels as fast and keeps the smaller images.
GLenum landscapeTextureFormat() { return softwareRenderer() ? GL_RGB8 : GL_RGB565; }

// The driver's call drawing several index ranges at once, when it offers it.
PFNGLMULTIDRAWELEMENTSEXTPROC multiDrawElements() {
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (name && std::strcmp(name, "GL_EXT_multi_draw_arrays") == 0)
      return reinterpret_cast<PFNGLMULTIDRAWELEMENTSEXTPROC>(eglGetProcAddress("glMultiDrawElementsEXT"));
  }
  return nullptr;
}

}  // namespace

scene::FrameState initialFrameState(const RendererSettings& settings, const scene::RendererCreation& creation) {
  scene::FrameState s;
  s.zNear = 1;
  s.zFar = settings.zFar;
  s.planeGameMode = settings.planeGameMode;
  if (settings.planeGameMode) s.lightTouchIntensity = s.lightTouchIntensity_original = 3e-7f;
  s.sky_lum = s.light_attenuation = s.constellation_alpha = s.fogAltitude = s.blurValueAdd = 0;
  s.vignetteIntensityAdd = 0;
  s.shadowAmount = settings.shadowAmount;
  s.blurValue = settings.blurValue;
  s.moonSizeFactor = creation.moonSizeFactor;
  return s;
}

OpenGLView::OpenGLView(std::shared_ptr<GlSurface> surface, int width, int height,
                       const scene::RendererCreation& creation, const scene::SceneModel& model,
                       const RendererSettings& settings)
    : surface_(std::move(surface)), settings_(settings), sceneModel_(&model), frame_(model.frame()) {
  previousTimestamp_ = platform::RunLoop::main().now();
  meshSize_ = std::max(0, creation.meshSize);
  starSize_ = creation.starsSize;
  linkedStarSize_ = creation.linkedStarsSize;
  constellationImageSize_ = creation.constellationImageSize;
  moonImage_ = creation.moonImage;
  vertexSize_.assign(meshSize_, 0);
  indiceSize_.assign(meshSize_, 0);
  vertexBuffer_landscape_.assign(meshSize_, 0);
  indexBuffer_landscape_.assign(meshSize_, 0);
  meshsFrustum_.assign(meshSize_, terrain::MeshBounds{});
  lodIndexBuffer_.assign(meshSize_, 0);
  lodIndexType_.assign(meshSize_, GL_UNSIGNED_INT);
  lodChunks_.assign(meshSize_, {});
  blockLacksNormals_.assign(meshSize_, false);

  widthResolution_ = static_cast<int>(width * settings_.resolution);
  heightResolution_ = static_cast<int>(height * settings_.resolution);
  if (!surface_ || !surface_->createContext()) {
    fail(platform::Error{"Failed to initialize OpenGL context"});
    return;
  }
  if (!surface_->makeCurrent()) {
    fail(platform::Error{"Failed to set current OpenGL context"});
    return;
  }
  createFrameTargets();
  compileShaders();
  if (startError_) return;
  multiDrawElements_ = multiDrawElements();
  sharpWhileMoving = reducedWhileMoving = softwareRenderer();
  createBuffers(creation);
  setInitialValues();
  spriteTexture_ = textureOrFail(setup2DTexture("particle.tif"));
  skyBoxTexture_ = textureOrFail(setupCubeTexture());
  // Without a moon image (no sky computed) there is no moon to draw.
  if (!moonImage_.empty()) moonTexture_ = textureOrFail(setup2DTexture(moonImage_));
  constellationImageTexture_ = textureOrFail(setup2DAlphaTexture("texture.png"));
  if (settings_.useGrain) createNoiseTexture();
}

OpenGLView::~OpenGLView() {
  platform::log("--> dealloc OpenGLView");
  stopRunLoop();
  if (surface_ && surface_->makeCurrent()) deleteEverything();
  surface_.reset();
}

void OpenGLView::createFrameTargets() {
  const int w = std::max(1, widthResolution_), h = std::max(1, heightResolution_);
  glGenFramebuffers(1, &finalFBO_);
  glBindFramebuffer(GL_FRAMEBUFFER, finalFBO_);
  glGenRenderbuffers(1, &viewRenderbuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, viewRenderbuffer_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, viewRenderbuffer_);
  checkComplete("finalFBO");
  lastFinalTarget_ = finalFBO_;

  glGenFramebuffers(1, &sceneFBO_);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFBO_);
  textures_scene_[0] = makeTargetTexture(GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, w, h);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures_scene_[0], 0);
  // 24 bits: with 16, depth steps reach hundreds of metres at 5–10 km and far ridges show through.
  textures_scene_[1] = makeTargetTexture(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, w, h);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, textures_scene_[1], 0);
  checkComplete("sceneFBO");

  // No edge target: the final pass finds the edges itself, straight from the scene.

  if (shadowsOn()) {
    // A small square target: the caster covers it, whatever the window's shape. The colour keeps
    // the caster's depth in two bytes, read unfiltered.
    const int side = kShadowMapSize;
    glGenFramebuffers(1, &shadowFBO_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFBO_);
    textures_shadow_[0] = makeTargetTexture(GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, side, side);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures_shadow_[0], 0);
    textures_shadow_[1] = makeTargetTexture(GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, side, side);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, textures_shadow_[1], 0);
    checkComplete("shadowFBO");
  }
  if (settings_.canUseAR) {
    glGenFramebuffers(1, &arFBO_);
    glBindFramebuffer(GL_FRAMEBUFFER, arFBO_);
    texture_ar_ = makeTargetTexture(GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, w, h);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_ar_, 0);
    checkComplete("arFBO");
    glGenTextures(2, textures_frameAr_);
    for (GLuint t : textures_frameAr_) {
      glBindTexture(GL_TEXTURE_2D, t);
      setLinearClamp();
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void OpenGLView::resize(int width, int height) {
  const int w = static_cast<int>(width * settings_.resolution), h = static_cast<int>(height * settings_.resolution);
  if ((w == widthResolution_ && h == heightResolution_) || !surface_ || !surface_->makeCurrent() || !finalFBO_) return;
  widthResolution_ = w;
  heightResolution_ = h;
  const int tw = std::max(1, w), th = std::max(1, h);
  // The same objects with storage of the new size: the framebuffers keep their attachments.
  glBindRenderbuffer(GL_RENDERBUFFER, viewRenderbuffer_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, tw, th);
  glBindTexture(GL_TEXTURE_2D, textures_scene_[0]);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, textures_scene_[1]);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, tw, th, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  if (texture_ar_) {
    glBindTexture(GL_TEXTURE_2D, texture_ar_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  pixelSize_ = {settings_.resolution / static_cast<float>(tw), settings_.resolution / static_cast<float>(th)};
  if (reducedSceneFBO_) {
    // The moving view's targets follow, at their reduced share of the new size.
    reducedWidth_ = std::max(1, static_cast<int>(std::lround(w * kMovingResolutionScale)));
    reducedHeight_ = std::max(1, static_cast<int>(std::lround(h * kMovingResolutionScale)));
    glBindTexture(GL_TEXTURE_2D, textures_reducedScene_[0]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, reducedWidth_, reducedHeight_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, textures_reducedScene_[1]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, reducedWidth_, reducedHeight_, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, reducedFinalRenderbuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, reducedWidth_, reducedHeight_);
  }
  viewJumped();
}

// The scene target of the frames drawn while the view moves, at the reduced resolution: colour
// (whose alpha keeps the distance, as the whole scene's does) and depth, read by the final pass.
void OpenGLView::createReducedSceneTarget() {
  if (reducedSceneFBO_) return;
  reducedWidth_ = std::max(1, static_cast<int>(std::lround(widthResolution_ * kMovingResolutionScale)));
  reducedHeight_ = std::max(1, static_cast<int>(std::lround(heightResolution_ * kMovingResolutionScale)));
  glGenFramebuffers(1, &reducedSceneFBO_);
  glBindFramebuffer(GL_FRAMEBUFFER, reducedSceneFBO_);
  textures_reducedScene_[0] = makeTargetTexture(GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, reducedWidth_, reducedHeight_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures_reducedScene_[0], 0);
  textures_reducedScene_[1] =
      makeTargetTexture(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, reducedWidth_, reducedHeight_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, textures_reducedScene_[1], 0);
  checkComplete("reducedSceneFBO");
  // The final picture at that size, scaled up to the frame's.
  glGenFramebuffers(1, &reducedFinalFBO_);
  glBindFramebuffer(GL_FRAMEBUFFER, reducedFinalFBO_);
  glGenRenderbuffers(1, &reducedFinalRenderbuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, reducedFinalRenderbuffer_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, reducedWidth_, reducedHeight_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, reducedFinalRenderbuffer_);
  checkComplete("reducedFinalFBO");
}

namespace {

// One program of the renderer: its name, shader sources, flags, attributes and uniforms.
struct ProgramSpec {
  std::string name, vertex, fragment;
  std::vector<std::string> flags, attributes, uniforms;
};

std::vector<std::string> withMatrices(std::vector<std::string> extra) {
  std::vector<std::string> all = {"Projection", "Modelview"};
  all.insert(all.end(), extra.begin(), extra.end());
  return all;
}

std::vector<std::string> landscapeUniforms() {
  return withMatrices({"Model",
                       "ReliefShadow",
                       "ReliefShadowOn",
                       "ReliefShadowFrame",
                       "LightPosition",
                       "EyeVector",
                       "Texture",
                       "TextureIndex",
                       "DisplayMode",
                       "DesignColor",
                       "LightSpecular",
                       "Luminosity",
                       "SunsetIntensity",
                       "SunsetColor",
                       "AttenuationLight",
                       "FogAltitude",
                       "Altitude",
                       "MaxMinY",
                       "edgeEnabled",
                       "LightPositionTouch",
                       "LightColorTouch",
                       "LightIntensityTouch",
                       "zFarNear",
                       "ARMode",
                       "planeDetection",
                       "FocusFactor",
                       "noiseTextureRatioSize",
                       "NoiseTexture",
                       "textureShadow",
                       "ProjectionDepth",
                       "ModelviewDepth",
                       "shadowAmount",
                       "AirRayleigh",
                       "AirMie",
                       "AirScaleHeights",
                       "AirEyeDensity",
                       "AirHorizon",
                       "SnowLine"});
}

std::vector<std::string> finalUniforms() {
  return withMatrices({"textureSceneColor", "texturePostProcess", "textureShadow", "textureAR",   "ARMode",
                       "arPlaneDetection",  "arWithPlaneMode",    "sizePixel",     "blurValue",   "edgeColor",
                       "edgeIntensity",     "vignetteIntensity",  "fogIntensity",  "Luminosity",  "SunsetIntensity",
                       "SunsetColor",       "Altitude",           "FogAltitude",   "DepthMetres", "HazeMetres",
                       "TerrainAir",        "AirHorizon"});
}

// The renderer's programs for its settings (`shadows`: the flight game's shadow map).
// The sky box, the flight game's shadow caster and the AR picture.
void addBackgroundSpecs(const RendererSettings& settings, bool shadows, std::vector<ProgramSpec>& specs) {
  specs.push_back({"sky",
                   "sky_v",
                   "sky_f",
                   {},
                   {"Position"},
                   withMatrices({"Texture", "Luminosity", "SunsetIntensity", "SunsetColor", "OriginCoord", "AirHorizon",
                                 "AirStrength"})});
  if (shadows)
    specs.push_back({"shadow",
                     "shadow_v",
                     "shadow_f",
                     {},
                     {"Position"},
                     {"ProjectionDepth", "ModelviewDepth", "zFarNear", "R", "T", "S"}});
  if (settings.canUseAR)
    specs.push_back(
        {"ar", "arFrame_v", "arFrame_f", {}, {"Position", "TexCoord"}, withMatrices({"textureY", "textureUV"})});
}

// The terrain, in full and without what a plain sunlit frame does not use.
void addTerrainSpecs(const RendererSettings& settings, bool shadows, std::vector<ProgramSpec>& specs) {
  const auto flags = landscapeFlags(settings.useLight, shadows, settings.useGrain, settings.canUseAR);
  specs.push_back(
      {"landscape", "landscape_v", "landscape_f", flags, {"Position", "TexCoord", "Normal"}, landscapeUniforms()});
  // The same program without what real mode by day over vertex normals does not use (chosen per
  // frame by plainSunlitTerrain): a software renderer pays for every branch, taken or not.
  auto plainFlags = flags;
  plainFlags.push_back("PLAIN_SUNLIT");
  specs.push_back({"plainSunlitLandscape",
                   "landscape_v",
                   "landscape_f",
                   plainFlags,
                   {"Position", "TexCoord", "Normal"},
                   landscapeUniforms()});
}

// The stars, the constellations' lines and drawings, the moon.
void addSkySpecs(std::vector<ProgramSpec>& specs) {
  specs.push_back({"stars",
                   "stars_v",
                   "stars_f",
                   {},
                   {"Position"},
                   withMatrices({"Texture", "StarColor", "SizeFactor", "OriginCoord"})});
  specs.push_back(
      {"linkStars", "linkstars_v", "linkstars_f", {}, {"Position"}, withMatrices({"Color", "OriginCoord"})});
  specs.push_back({"constellationImage",
                   "constellationImage_v",
                   "constellationImage_f",
                   {},
                   {"Position", "TexCoord"},
                   withMatrices({"OriginCoord", "Texture", "Alpha"})});
  specs.push_back({"moon",
                   "moon_v",
                   "moon_f",
                   {},
                   {"Position"},
                   withMatrices({"OriginCoord", "Texture", "SizeFactor", "GravityAngle"})});
}

// The cockpit, the final composition (also without the depth blur) and the plane.
void addOverlaySpecs(const RendererSettings& settings, std::vector<ProgramSpec>& specs) {
  if (settings.planeGameMode)
    specs.push_back({"cockpit",
                     "cockpit_v",
                     "cockpit_f",
                     {},
                     {"Position", "TexCoord"},
                     withMatrices({"R", "T", "S", "Texture", "Luminosity"})});
  specs.push_back({"final",
                   "final_v",
                   "final_f",
                   finalFlags(settings.useFieldBlur, settings.useAtmosphere, settings.canUseAR),
                   {"Position", "TexCoord"},
                   finalUniforms()});
  // The same without the depth blur, for the frames drawn while the camera moves.
  if (settings.useFieldBlur)
    specs.push_back({"finalSharp",
                     "final_v",
                     "final_f",
                     finalFlags(false, settings.useAtmosphere, settings.canUseAR),
                     {"Position", "TexCoord"},
                     finalUniforms()});
  if (settings.planeGameMode)
    specs.push_back({"plane",
                     "plane_v",
                     "plane_f",
                     {},
                     {"Position", "TexCoord", "Normal"},
                     withMatrices({"R", "T", "S", "Texture", "LightPosition", "EyeVector", "BeaconLightLuminosity",
                                   "LightSpecular", "Luminosity", "AttenuationLight", "DisplayMode", "BurnLightFactor",
                                   "Altitude", "FogAltitude"})});
}

std::vector<ProgramSpec> programSpecs(const RendererSettings& settings, bool shadows) {
  std::vector<ProgramSpec> specs;
  addBackgroundSpecs(settings, shadows, specs);
  addTerrainSpecs(settings, shadows, specs);
  addSkySpecs(specs);
  addOverlaySpecs(settings, specs);
  return specs;
}

}  // namespace

void OpenGLView::compileShaders() {
  const auto specs = programSpecs(settings_, shadowsOn());
  programs_.reserve(specs.size());
  for (const auto& spec : specs) {
    auto program = buildProgram(spec.name, spec.vertex, spec.fragment, spec.flags, spec.attributes, spec.uniforms);
    if (!program) {
      fail(program.error());
      break;
    }
    programs_.push_back(std::move(*program));
  }
  sky_ = &program("sky");
  landscape_ = &program("landscape");
  plainSunlitLandscape_ = &program("plainSunlitLandscape");
  stars_ = &program("stars");
  linkStars_ = &program("linkStars");
  constellationImage_ = &program("constellationImage");
  moon_ = &program("moon");
  final_ = &program("final");
  finalSharp_ = program("finalSharp").exists() ? &program("finalSharp") : nullptr;
}

void OpenGLView::fail(const platform::Error& error) {
  if (!startError_) startError_ = error;
}

GLuint OpenGLView::textureOrFail(platform::Result<GLuint> texture) {
  if (texture) return *texture;
  fail(texture.error());
  return 0;
}

const GlProgram& OpenGLView::program(const std::string& name) const {
  static const GlProgram none;
  for (const auto& p : programs_)
    if (p.name == name) return p;
  return none;
}

void OpenGLView::createBuffers(const scene::RendererCreation& creation) {
  const float cube[24] = {-50, -50, 50,  50, -50, 50,  -50, 50, 50,  50, 50, 50,
                          -50, -50, -50, 50, -50, -50, -50, 50, -50, 50, 50, -50};
  const GLubyte cubeStrip[14] = {0, 1, 2, 3, 7, 1, 5, 4, 7, 6, 2, 4, 0, 1};
  vertexBuffer_sky_ = makeBuffer(GL_ARRAY_BUFFER, cube, sizeof(cube), GL_STATIC_DRAW);
  indexBuffer_sky_ = makeBuffer(GL_ELEMENT_ARRAY_BUFFER, cubeStrip, sizeof(cubeStrip), GL_STATIC_DRAW);

  // Counts larger than the arrays given are cut to what the arrays hold.
  starSize_ = std::clamp(starSize_, 0, static_cast<int>(creation.stars.size() / 4));
  linkedStarSize_ = std::clamp(linkedStarSize_, 0, static_cast<int>(creation.linkedStars.size() / 3));
  constellationImageSize_ =
      std::clamp(constellationImageSize_, 0, static_cast<int>(creation.constellationImage.size() / 5));
  starCapacity_ = starSize_;
  linkedStarCapacity_ = linkedStarSize_;
  constellationImageCapacity_ = constellationImageSize_;
  vertexBuffer_stars_ =
      makeBuffer(GL_ARRAY_BUFFER, creation.stars.data(), 16 * static_cast<size_t>(starSize_), GL_DYNAMIC_DRAW);
  vertexBuffer_linkStars_ = makeBuffer(GL_ARRAY_BUFFER, creation.linkedStars.data(),
                                       12 * static_cast<size_t>(linkedStarSize_), GL_DYNAMIC_DRAW);
  vertexBuffer_constellationImage_ = makeBuffer(GL_ARRAY_BUFFER, creation.constellationImage.data(),
                                                20 * static_cast<size_t>(constellationImageSize_), GL_DYNAMIC_DRAW);
  float moon[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < 4 && i < creation.moonVertices.size(); ++i) moon[i] = creation.moonVertices[i];
  vertexBuffer_moon_ = makeBuffer(GL_ARRAY_BUFFER, moon, sizeof(moon), GL_DYNAMIC_DRAW);

  const float quad[20] = {1, -1, -2, 1, 0, 1, 1, -2, 1, 1, -1, 1, -2, 0, 1, -1, -1, -2, 0, 0};
  const GLubyte quadIndices[6] = {0, 1, 2, 2, 3, 0};
  vertexBuffer_quad_ = makeBuffer(GL_ARRAY_BUFFER, quad, sizeof(quad), GL_STATIC_DRAW);
  indexBuffer_quad_ = makeBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices, sizeof(quadIndices), GL_STATIC_DRAW);
  quadVertices_.assign(30, 0.0f);
  vertexBuffer_quad2_ = makeBuffer(GL_ARRAY_BUFFER, quadVertices_.data(), 120, GL_DYNAMIC_DRAW);
}

void OpenGLView::setInitialValues() {
  pixelSize_ = {settings_.resolution / static_cast<float>(std::max(1, widthResolution_)),
                settings_.resolution / static_cast<float>(std::max(1, heightResolution_))};
  frustumDetectionCount_ = 0;
  for (float* m : {projectionQUAD_, modelViewQUAD_, projectionSky_, modelViewSky_, projection_, modelView_, model_,
                   originModelView_, projectionDepth_, modelViewDepth_})
    identity(m);
  frustum_.buildFrustumWithModelView(modelView_, projection_);
}

void OpenGLView::createLandscapeTexture(int textureIndex, std::vector<uint8_t> rgba, int width, int height, int) {
  if (!surface_->makeCurrent()) return;
  if (textureIndex == 0 || landscapeImageTextures_.empty()) {
    if (!landscapeImageTextures_.empty())
      glDeleteTextures(static_cast<GLsizei>(landscapeImageTextures_.size()), landscapeImageTextures_.data());
    landscapeImageTextures_.assign(std::max(0, settings_.texCount), 0);
    if (!landscapeImageTextures_.empty())
      glGenTextures(static_cast<GLsizei>(landscapeImageTextures_.size()), landscapeImageTextures_.data());
  }
  if (textureIndex < 0 || textureIndex >= static_cast<int>(landscapeImageTextures_.size())) return;
  // A source smaller than it claims is read only as far as it goes.
  if (static_cast<size_t>(std::max(0, width)) * std::max(0, height) * 4 > rgba.size()) height = 0;
  const uint8_t fill = landscapeFillByte(settings_.showSlope, settings_.showDayLight, settings_.summerTexture);
  std::vector<uint8_t> rgb =
      landscapeTextureImage(rgba.data(), width, height, settings_.texSize, fill, settings_.fastMode);
  std::vector<uint8_t>().swap(rgba);
  glBindTexture(GL_TEXTURE_2D, landscapeImageTextures_[textureIndex]);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(landscapeTextureFormat()), settings_.texSize, settings_.texSize, 0,
               GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  setLinearClamp();
}

void OpenGLView::createNoiseTexture() {
  if (landscapeNoiseImageTexture_) return;
  std::vector<uint8_t> pixels = noiseTextureImage();
  glGenTextures(1, &landscapeNoiseImageTexture_);
  glBindTexture(GL_TEXTURE_2D, landscapeNoiseImageTexture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kNoiseTextureSize, kNoiseTextureSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               pixels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void OpenGLView::initVertexArray(int block, std::vector<float> vertices, int vertexCount, std::vector<uint32_t> indices,
                                 int indexCount, const terrain::MeshBounds& meshFrustum) {
  if (block < 0 || block >= meshSize_ || !surface_->makeCurrent()) return;
  nearReach_ = std::max(nearReach_, std::hypot(meshFrustum.centre[0], meshFrustum.centre[2]) + meshFrustum.radius);
  uploadBlock(block, std::move(vertices), vertexCount, std::move(indices), indexCount, meshFrustum);
}

void OpenGLView::initFarField(std::vector<terrain::FarFieldBlock> blocks, std::vector<uint8_t> rgb, int width,
                              int height, float reach) {
  if (!surface_->makeCurrent() || farCount_ > 0) return;
  const size_t total = static_cast<size_t>(meshSize_) + blocks.size();
  vertexSize_.resize(total, 0);
  indiceSize_.resize(total, 0);
  vertexBuffer_landscape_.resize(total, 0);
  indexBuffer_landscape_.resize(total, 0);
  meshsFrustum_.resize(total);
  lodIndexBuffer_.resize(total, 0);
  lodIndexType_.resize(total, GL_UNSIGNED_INT);
  lodChunks_.resize(total);
  blockLacksNormals_.resize(total, false);
  farCount_ = static_cast<int>(blocks.size());
  farReach_ = reach;
  // Each block handed over and freed once uploaded.
  for (size_t i = 0; i < blocks.size(); ++i) uploadFarBlock(meshSize_ + static_cast<int>(i), std::move(blocks[i]));
  chunkLevels_.forget();
  reducedChunkLevels_.forget();
  if (static_cast<size_t>(std::max(0, width)) * std::max(0, height) * 3 > rgb.size()) return;
  glGenTextures(1, &farTexture_);
  glBindTexture(GL_TEXTURE_2D, farTexture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  setLinearClamp();
  std::vector<uint8_t>().swap(rgb);
}

// A far block comes with its levels of detail, whose level 0 is the whole mesh: drawn by levels,
// or without them whole from the level 0 lists.
void OpenGLView::uploadFarBlock(int block, terrain::FarFieldBlock b) {
  const int vertexCount = static_cast<int>(b.vertices.size() / terrain::kVertexFloats);
  const auto& indices = b.levels.indices;
  const bool valid = !b.levels.empty() && std::all_of(indices.begin(), indices.end(), [&](uint32_t i) {
    return i < static_cast<uint32_t>(vertexCount);
  });
  if (!valid) return;
  vertexSize_[block] = vertexCount;
  meshsFrustum_[block] = b.bounds;
  vertexBuffer_landscape_[block] =
      makeBuffer(GL_ARRAY_BUFFER, b.vertices.data(), sizeof(float) * b.vertices.size(), GL_STATIC_DRAW);
  std::vector<float>().swap(b.vertices);
  if (settings_.lod) {
    indiceSize_[block] = static_cast<int>(indices.size());
    lodIndexBuffer_[block] = makeLevelIndexBuffer(indices, vertexCount, lodIndexType_[block]);
    lodChunks_[block] = std::move(b.levels.chunks);
    return;
  }
  std::vector<uint32_t> whole;
  for (const terrain::MeshChunk& chunk : b.levels.chunks)
    whole.insert(whole.end(), indices.begin() + chunk.first[0], indices.begin() + chunk.first[0] + chunk.count[0]);
  indiceSize_[block] = static_cast<int>(whole.size());
  indexBuffer_landscape_[block] =
      makeBuffer(GL_ELEMENT_ARRAY_BUFFER, whole.data(), sizeof(uint32_t) * whole.size(), GL_STATIC_DRAW);
}

void OpenGLView::uploadBlock(int block, std::vector<float> vertices, int vertexCount, std::vector<uint32_t> indices,
                             int indexCount, const terrain::MeshBounds& meshFrustum) {
  // Counts never reach beyond the arrays handed over; indices beyond the vertices are dropped.
  vertexCount = std::clamp(vertexCount, 0, static_cast<int>(vertices.size() / 7));
  indexCount = std::clamp(indexCount, 0, static_cast<int>(indices.size()));
  indexCount -= indexCount % 3;
  for (int i = 0; i < indexCount; ++i)
    if (indices[i] >= static_cast<uint32_t>(vertexCount)) {
      indexCount = i - i % 3;
      break;
    }
  vertexSize_[block] = vertexCount;
  indiceSize_[block] = indexCount;
  meshsFrustum_[block] = meshFrustum;
  // A vertex whose normal data are both −1 has none: the shader takes the facet's normal there.
  bool lacksNormals = false;
  for (int v = 0; v < vertexCount; ++v) {
    const float* vertex = &vertices[static_cast<size_t>(v) * 7];
    if (vertex[5] < -0.99f && vertex[6] < -0.99f) lacksNormals = true;
  }
  blockLacksNormals_[block] = lacksNormals;
  if (settings_.reliefShadows) {
    if (!reliefShadow_)
      reliefShadow_ = std::make_unique<terrain::ReliefShadow>(kReliefShadowHalfExtent, kReliefShadowSpacing);
    reliefShadow_->addVertices(vertices.data(), vertexCount, 7);
    reliefShadowStale_ = true;
  }
  if (vertexBuffer_landscape_[block]) glDeleteBuffers(1, &vertexBuffer_landscape_[block]);
  if (indexBuffer_landscape_[block]) glDeleteBuffers(1, &indexBuffer_landscape_[block]);
  vertexBuffer_landscape_[block] =
      makeBuffer(GL_ARRAY_BUFFER, vertices.data(), 28 * static_cast<size_t>(vertexCount), GL_STATIC_DRAW);
  indexBuffer_landscape_[block] =
      makeBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.data(), 4 * static_cast<size_t>(indexCount), GL_STATIC_DRAW);
  if (lodIndexBuffer_[block]) glDeleteBuffers(1, &lodIndexBuffer_[block]);
  lodIndexBuffer_[block] = 0;
  lodChunks_[block].clear();
  chunkLevels_.forget();
  reducedChunkLevels_.forget();
  if (settings_.lod) makeLevels(block, vertices, vertexCount, indices, indexCount);
  // A block with levels is only ever drawn by them: its whole index list is not kept.
  if (!lodChunks_[block].empty()) {
    glDeleteBuffers(1, &indexBuffer_landscape_[block]);
    indexBuffer_landscape_[block] = 0;
  }
  std::vector<float>().swap(vertices);
  std::vector<uint32_t>().swap(indices);
}

// Coarser index lists over the block's vertices, when they lie on a grid large enough for them.
void OpenGLView::makeLevels(int block, const std::vector<float>& vertices, int vertexCount,
                            const std::vector<uint32_t>& indices, int indexCount) {
  // The positions lie on the curved earth; the texture coordinates keep the grid's even steps.
  const terrain::MeshGrid grid = terrain::findMeshGrid(vertices.data(), vertexCount, terrain::kVertexFloats,
                                                       terrain::kTextureColumnOffset, terrain::kTextureRowOffset);
  if (!grid.valid()) return;
  const bool clockwise = terrain::trianglesClockwise(vertices.data(), indices.data(), indexCount);
  terrain::MeshLevels levels = terrain::buildMeshLevels(grid, vertices.data(), clockwise);
  const bool coarser = std::any_of(levels.chunks.begin(), levels.chunks.end(), [](const terrain::MeshChunk& c) {
    return c.first[terrain::kLevelCount - 1] != c.first[0];
  });
  if (!coarser) return;
  lodIndexBuffer_[block] = makeLevelIndexBuffer(levels.indices, vertexCount, lodIndexType_[block]);
  lodChunks_[block] = std::move(levels.chunks);
}

void OpenGLView::updateStars(const std::vector<float>& stars, int starSize, const std::vector<float>& linkedStars,
                             int linkedStarSize, const std::vector<float>& constellationImage,
                             int constellationImageSize, const float* moonVertex) {
  if (!surface_->makeCurrent()) return;
  starSize_ = std::clamp(starSize, 0, std::min(starCapacity_, static_cast<int>(stars.size() / 4)));
  linkedStarSize_ =
      std::clamp(linkedStarSize, 0, std::min(linkedStarCapacity_, static_cast<int>(linkedStars.size() / 3)));
  constellationImageSize_ =
      std::clamp(constellationImageSize, 0,
                 std::min(constellationImageCapacity_, static_cast<int>(constellationImage.size() / 5)));
  if (starSize_ > 0) {
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_stars_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, 16 * starSize_, stars.data());
  }
  if (linkedStarSize_ > 0) {
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_linkStars_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, 12 * linkedStarSize_, linkedStars.data());
  }
  if (constellationImageSize_ > 0) {
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_constellationImage_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, 20 * constellationImageSize_, constellationImage.data());
  }
  if (moonVertex) {
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_moon_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, 16, moonVertex);
  }
}

void OpenGLView::startRunLoop() {
  if (frameTimer_) return;
  auto& loop = platform::RunLoop::main();
  previousTimestamp_ = loop.now();
  const double interval = 1.0 / std::max(1, settings_.preferredFPS);
  // Like a display link, a late frame is skipped rather than queued: when drawing takes longer
  // than the interval the clock's backlog is dropped.
  frameTimer_ = loop.scheduleRepeating(interval, [this, interval] {
    auto& clock = platform::RunLoop::main();
    if (clock.now() - previousTimestamp_ < interval * 0.5) return;
    if (frameGate_ && !frameGate_()) return;
    render();
  });
}

void OpenGLView::stopRunLoop() {
  if (frameTimer_) platform::RunLoop::main().cancel(frameTimer_);
  frameTimer_ = 0;
}

GlObjectNames OpenGLView::glObjects() const {
  GlObjectNames names;
  auto add = [](std::vector<GLuint>& list, std::initializer_list<GLuint> values) {
    for (GLuint v : values)
      if (v) list.push_back(v);
  };
  add(names.buffers, {vertexBuffer_sky_, indexBuffer_sky_, vertexBuffer_stars_, vertexBuffer_linkStars_,
                      vertexBuffer_constellationImage_, vertexBuffer_moon_, vertexBuffer_quad_, indexBuffer_quad_,
                      vertexBuffer_quad2_});
  for (size_t i = 0; i < vertexBuffer_landscape_.size(); ++i)
    add(names.buffers, {vertexBuffer_landscape_[i], indexBuffer_landscape_[i], lodIndexBuffer_[i]});
  add(names.textures, {farTexture_, reliefShadowTexture_});
  add(names.textures, {textures_scene_[0], textures_scene_[1], textures_shadow_[0], textures_shadow_[1], texture_ar_,
                       textures_frameAr_[0], textures_frameAr_[1], landscapeNoiseImageTexture_, skyBoxTexture_,
                       spriteTexture_, moonTexture_, constellationImageTexture_});
  for (GLuint t : landscapeImageTextures_) add(names.textures, {t});
  add(names.textures, {textures_reducedScene_[0], textures_reducedScene_[1]});
  add(names.framebuffers, {finalFBO_, sceneFBO_, shadowFBO_, arFBO_, reducedSceneFBO_, reducedFinalFBO_});
  add(names.renderbuffers, {viewRenderbuffer_, reducedFinalRenderbuffer_});
  for (const auto& p : programs_) {
    add(names.programs, {p.programHandle});
    add(names.shaders, {p.vertexShader, p.fragmentShader});
  }
  return names;
}

void OpenGLView::deleteEverything() {
  GlObjectNames names = glObjects();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glUseProgram(0);
  if (!names.buffers.empty()) glDeleteBuffers(static_cast<GLsizei>(names.buffers.size()), names.buffers.data());
  if (!names.textures.empty()) glDeleteTextures(static_cast<GLsizei>(names.textures.size()), names.textures.data());
  if (!names.framebuffers.empty())
    glDeleteFramebuffers(static_cast<GLsizei>(names.framebuffers.size()), names.framebuffers.data());
  if (!names.renderbuffers.empty())
    glDeleteRenderbuffers(static_cast<GLsizei>(names.renderbuffers.size()), names.renderbuffers.data());
  for (auto& p : programs_) deleteProgram(p);
  glFinish();
}

std::vector<uint8_t> OpenGLView::readFinalPixels() const {
  return readPixels(lastFinalTarget_, widthResolution_, heightResolution_);
}

std::vector<uint8_t> OpenGLView::readScenePixels() const {
  return readPixels(frameSceneFBO(), sceneWidth(), sceneHeight());
}

std::vector<int> OpenGLView::skyline() const {
  const std::vector<uint8_t> scene = readScenePixels();
  const int w = sceneWidth(), h = sceneHeight();
  std::vector<int> rows(static_cast<size_t>(std::max(w, 0)), h);
  if (scene.empty()) return rows;
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y)
      if (scene[(static_cast<size_t>(y) * w + x) * 4 + 3] < 255) {
        rows[x] = y;
        break;
      }
  return rows;
}

std::vector<uint8_t> OpenGLView::readPixels(GLuint framebuffer, int w, int h) const {
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
  if (!surface_->makeCurrent() || w <= 0 || h <= 0) return {};
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // GL rows run from the bottom.
  const size_t row = static_cast<size_t>(w) * 4;
  std::vector<uint8_t> tmp(row);
  for (int y = 0; y < h / 2; ++y) {
    uint8_t* a = &pixels[y * row];
    uint8_t* b = &pixels[(h - 1 - y) * row];
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  return pixels;
}

}  // namespace render
