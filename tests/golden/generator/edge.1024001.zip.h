
#ifndef __edge_1024001__H__
#define __edge_1024001__H__

    //number of chunks
    #define edge_1024001NumOfChunks 2

    //entire buffer size, used if there is only one chunk (old version, for compatibility only)

    #define edge_1024001BufferSize 1024001
  // size of last chunk buffer
    #define edge_1024001_last_chunk_BufferSize 1
  // deprecated, needed for ravelo installer only
    extern unsigned char edge_1024001Buffer [];
  // buffer ptr array needed by writeChunkedFileFromBuffer()
    extern unsigned char *edge_1024001_chunkPtrBuffer[];

    //size and buffers of chunks

    //unzipChunkedFile(   tz, 
    //                     edge_1024001_chunkPtrBuffer, 
    //                     edge_1024001NumOfChunks, 
    //                     edge_1024001_chunkNo_0_BufferSize, 
    //                     edge_1024001_last_chunk_BufferSize, 
    //programsPath + "edge_1024001.zip");


    #define edge_1024001_chunkNo_0_BufferSize 1024000
    extern unsigned char edge_1024001_chunkNo_0_Buffer [];

    #define edge_1024001_chunkNo_1_BufferSize 1
    extern unsigned char edge_1024001_chunkNo_1_Buffer [];

#endif
