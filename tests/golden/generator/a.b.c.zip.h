
#ifndef __a_b_c__H__
#define __a_b_c__H__

    //number of chunks
    #define a_b_cNumOfChunks 1

    //entire buffer size, used if there is only one chunk (old version, for compatibility only)

    #define a_b_cBufferSize 103
  // size of last chunk buffer
    #define a_b_c_last_chunk_BufferSize 103
  // deprecated, needed for ravelo installer only
    extern unsigned char a_b_cBuffer [];
  // buffer ptr array needed by writeChunkedFileFromBuffer()
    extern unsigned char *a_b_c_chunkPtrBuffer[];

    //size and buffers of chunks

    //unzipChunkedFile(   tz, 
    //                     a_b_c_chunkPtrBuffer, 
    //                     a_b_cNumOfChunks, 
    //                     a_b_c_chunkNo_0_BufferSize, 
    //                     a_b_c_last_chunk_BufferSize, 
    //programsPath + "a_b_c.zip");


    #define a_b_c_chunkNo_0_BufferSize 103
    extern unsigned char a_b_c_chunkNo_0_Buffer [];

#endif
