#pragma once
// The table of GL entry points the back end calls. Every slot is named after its core function and
// typed after its prototype; no GL function is linked: the API layer fills the slots by name at
// start-up, and a slot that stays null means the driver lacks the function. Tests replace slots
// with scripted or counting functions.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
// The extension header needs the core header first.
// clang-format off
#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>
// clang-format on

// Desktop-only functions the desktop context levels use; declared for their types alone.
extern "C"
{
    void glPolygonMode(GLenum face, GLenum mode);
    void glClearDepth(double depth);
    void glDrawBuffer(GLenum buffer);
    void glGetQueryObjectui64v(GLuint id, GLenum pname, GLuint64* params);
    void glGetTextureParameteriv(GLuint texture, GLenum pname, GLint* params);
    void glFramebufferTexture3D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture,
                                GLint level, GLint zoffset);
    void glTexPageCommitment(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint zoffset,
                             GLsizei width, GLsizei height, GLsizei depth, GLboolean commit);
}

// Desktop enums the GLES headers lack.
#ifndef GL_LINE
#define GL_LINE 0x1B01
#define GL_FILL 0x1B02
#endif
#ifndef GL_TEXTURE_CUBE_MAP_SEAMLESS
#define GL_TEXTURE_CUBE_MAP_SEAMLESS 0x884F
#endif
#ifndef GL_MULTISAMPLE
#define GL_MULTISAMPLE 0x809D
#endif
#ifndef GL_LINE_SMOOTH
#define GL_LINE_SMOOTH 0x0B20
#endif
#ifndef GL_PROGRAM_POINT_SIZE
#define GL_PROGRAM_POINT_SIZE 0x8642
#endif
#ifndef GL_FRAMEBUFFER_SRGB
#define GL_FRAMEBUFFER_SRGB 0x8DB9
#endif
#ifndef GL_POLYGON_OFFSET_LINE
#define GL_POLYGON_OFFSET_LINE 0x2A02
#endif
#ifndef GL_MAX_TRANSFORM_FEEDBACK_BUFFERS
#define GL_MAX_TRANSFORM_FEEDBACK_BUFFERS 0x8E70
#endif
#ifndef GL_STEREO
#define GL_STEREO 0x0C33
#endif
#ifndef GL_BACK_LEFT
#define GL_BACK_LEFT 0x0402
#define GL_BACK_RIGHT 0x0403
#endif
#ifndef GL_MAX_SAMPLES_IMG
#define GL_MAX_SAMPLES_IMG 0x9135
#endif

// Core loads, in the order they are resolved.
// clang-format off
#define VEMRO_GLES_CORE_ENTRY_POINTS(X) \
    X(glActiveTexture) X(glAttachShader) X(glBindAttribLocation) X(glBindBuffer) X(glBindFramebuffer) \
    X(glBindRenderbuffer) X(glBindTexture) X(glBlendEquation) X(glBlendEquationSeparate) \
    X(glBlendFuncSeparate) X(glBufferData) X(glBufferSubData) X(glCheckFramebufferStatus) X(glClear) \
    X(glClearColor) X(glClearDepthf) X(glClearStencil) X(glColorMask) X(glCompileShader) \
    X(glCompressedTexImage2D) X(glCompressedTexSubImage2D) X(glCopyTexImage2D) X(glCopyTexSubImage2D) \
    X(glCreateProgram) X(glCreateShader) X(glCullFace) X(glDeleteBuffers) X(glDeleteFramebuffers) \
    X(glDeleteProgram) X(glDeleteRenderbuffers) X(glDeleteShader) X(glDeleteTextures) X(glDepthFunc) \
    X(glDepthMask) X(glDisable) X(glDisableVertexAttribArray) X(glDrawArrays) X(glDrawElements) X(glIsEnabled) \
    X(glEnable) X(glEnableVertexAttribArray) X(glFinish) X(glFlush) X(glFramebufferRenderbuffer) \
    X(glFramebufferTexture2D) X(glFramebufferTexture3D) X(glFrontFace) X(glGenBuffers) X(glGenerateMipmap) \
    X(glGenFramebuffers) X(glGenRenderbuffers) X(glGenTextures) X(glGetActiveAttrib) X(glGetActiveUniform) \
    X(glGetAttribLocation) X(glGetError) X(glGetFramebufferAttachmentParameteriv) X(glGetIntegerv) \
    X(glGetProgramiv) X(glGetProgramInfoLog) X(glValidateProgram) X(glGetShaderiv) X(glGetShaderSource) \
    X(glGetShaderInfoLog) X(glGetShaderPrecisionFormat) X(glGetString) X(glGetTexParameteriv) \
    X(glGetUniformiv) X(glGetUniformLocation) X(glGetVertexAttribiv) X(glLinkProgram) X(glPixelStorei) \
    X(glPolygonOffset) X(glReadPixels) X(glRenderbufferStorage) X(glScissor) X(glShaderSource) \
    X(glStencilFuncSeparate) X(glStencilMask) X(glStencilOpSeparate) X(glTexImage2D) X(glTexParameterf) \
    X(glTexParameteri) X(glTexParameteriv) X(glTexSubImage2D) X(glUniform1fv) X(glUniform1i) X(glUniform1iv) \
    X(glUniform1uiv) X(glUniform2fv) X(glUniform2iv) X(glUniform2uiv) X(glUniform3fv) X(glUniform3iv) \
    X(glUniform3uiv) X(glUniform4fv) X(glUniform4iv) X(glUniform4uiv) X(glUniformMatrix3fv) \
    X(glUniformMatrix4fv) X(glUseProgram) X(glVertexAttrib4f) X(glVertexAttribPointer) X(glViewport) \
    X(glGenQueries) X(glDeleteQueries) X(glBeginQuery) X(glEndQuery) X(glBindVertexArray) X(glIsVertexArray) \
    X(glDeleteVertexArrays) X(glGenVertexArrays) X(glBeginTransformFeedback) X(glEndTransformFeedback) \
    X(glTransformFeedbackVaryings) X(glBindTransformFeedback) X(glDeleteTransformFeedbacks) \
    X(glGenTransformFeedbacks) X(glTexImage3D) X(glTexSubImage3D) X(glCompressedTexSubImage3D) \
    X(glTexStorage2D) X(glTexStorage3D) X(glBlitFramebuffer) X(glRenderbufferStorageMultisample) \
    X(glGetStringi) X(glGetIntegeri_v) X(glMapBufferRange) X(glUnmapBuffer) X(glFlushMappedBufferRange) \
    X(glInvalidateFramebuffer) X(glDrawArraysInstanced) X(glDrawElementsInstanced) X(glCopyBufferSubData) \
    X(glDrawBuffers) X(glReadBuffer) X(glFramebufferTextureLayer) X(glFramebufferTexture) X(glBindBufferBase) \
    X(glGetActiveUniformsiv) X(glGetUniformBlockIndex) X(glGetActiveUniformBlockiv) \
    X(glGetActiveUniformBlockName) X(glUniformBlockBinding) X(glVertexAttribIPointer) X(glGetProgramBinary) \
    X(glProgramBinary) X(glProgramParameteri) X(glGenSamplers) X(glDeleteSamplers) X(glBindSampler) \
    X(glSamplerParameteri) X(glGetInternalformativ) X(glFenceSync) X(glClientWaitSync) X(glDeleteSync) \
    X(glProgramUniform1fv) X(glProgramUniform1iv) X(glProgramUniform2fv) X(glProgramUniform2iv) \
    X(glProgramUniform3fv) X(glProgramUniform3iv) X(glProgramUniform4fv) X(glProgramUniform4iv) \
    X(glProgramUniformMatrix2fv) X(glProgramUniformMatrix3fv) X(glProgramUniformMatrix4fv) \
    X(glProgramUniformMatrix2x3fv) X(glProgramUniformMatrix3x2fv) X(glProgramUniformMatrix2x4fv) \
    X(glProgramUniformMatrix4x2fv) X(glProgramUniformMatrix3x4fv) X(glProgramUniformMatrix4x3fv) \
    X(glProgramUniform1uiv) X(glProgramUniform2uiv) X(glProgramUniform3uiv) X(glProgramUniform4uiv) \
    X(glBindImageTexture) X(glDispatchCompute) X(glDispatchComputeIndirect) X(glGetProgramInterfaceiv) \
    X(glGetProgramResourceName) X(glGetProgramResourceiv) X(glDrawArraysIndirect) X(glDrawElementsIndirect) \
    X(glMemoryBarrier) X(glPatchParameteri) X(glCopyImageSubData) X(glGetQueryObjectui64v) X(glDrawBuffer) \
    X(glPolygonMode) X(glClearDepth) X(glDrawElementsBaseVertex) X(glDrawElementsInstancedBaseVertex) \
    X(glBlendFuncSeparatei) X(glBlendEquationi) X(glBlendEquationSeparatei) X(glColorMaski) \
    X(glGetTextureParameteriv)

// Slots that only fallback loads fill (extension functions without a core twin).
#define VEMRO_GLES_EXTRA_ENTRY_POINTS(X) \
    X(glFramebufferTexture2DMultisampleEXT) X(glResolveMultisampleFramebufferAPPLE) X(glDebugMessageControl) \
    X(glDebugMessageCallback) X(glDebugMessageInsert) X(glObjectLabel) X(glGetObjectLabel) X(glPushDebugGroup) \
    X(glPopDebugGroup) X(glPushGroupMarkerEXT) X(glPopGroupMarkerEXT) X(glLabelObjectEXT) \
    X(glGetObjectLabelEXT) X(glTexBuffer) X(glMapBufferOES) X(glTexPageCommitment) X(glBlendBarrier) \
    X(glFramebufferTextureMultiviewOVR) X(glFramebufferTextureMultisampleMultiviewOVR)
// clang-format on

struct GLESEntryPoints
{
#define VEMRO_GLES_DECLARE_SLOT(name) decltype(&::name) name = nullptr;
    VEMRO_GLES_CORE_ENTRY_POINTS(VEMRO_GLES_DECLARE_SLOT)
    VEMRO_GLES_EXTRA_ENTRY_POINTS(VEMRO_GLES_DECLARE_SLOT)
#undef VEMRO_GLES_DECLARE_SLOT
};
